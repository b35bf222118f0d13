// The live test's outcomes when the key misbehaves, on the key's fake clock: no touch at either
// touch, an assertion without the user-present flag, a signature that does not verify, and a key
// that insists on user verification the run cannot give; a random source that fails before the
// first touch is asked for.

#include <gtest/gtest.h>

// The test replaces the random source through the older interface OpenSSL 3 still honours.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>

#include "health/live_test.hpp"
#include "health_run.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"
#include "softkey/ctap_reply.hpp"

namespace {

using namespace health_test;
using qvd::RunHealthCheck;
using qvd::cbor::Value;
using softkey::KeyConfig;

// The map with `key` set to `value`, other members as they were.
Value with_member(const Value& map, std::int64_t key, Value value) {
  qvd::cbor::Map members;
  for (const auto& [name, member] : *map.as_map()) {
    if (name.as_int() != key) members.emplace_back(name, member);
  }
  members.emplace_back(Value::integer(key), std::move(value));
  return Value::map(std::move(members));
}

// The key's own getAssertion with `change` applied to each reply it gives after the touch.
void alter_assertions(softkey::SoftKey& key, std::function<Value(const Value& reply)> change) {
  auto original = key.ctap().handler(0x02);
  key.ctap().set(0x02, [original, change](std::span<const std::uint8_t> parameters) {
    softkey::CtapAnswer answer = original(parameters);
    auto alter = [change](std::vector<std::uint8_t> reply) {
      if (reply.empty() || reply.front() != 0x00) return reply;
      return softkey::ok_reply(change(qvd::cbor::decode(std::span(reply).subspan(1)).value()));
    };
    if (answer.wait) {
      answer.wait->on_touch = [on_touch = answer.wait->on_touch, alter] { return alter(on_touch()); };
    } else {
      answer.reply = alter(answer.reply);
    }
    return answer;
  });
}

// The key's own getAssertion, asked as if the host had sent "up": false.
void sign_without_presence(softkey::SoftKey& key) {
  auto original = key.ctap().handler(0x02);
  key.ctap().set(0x02, [original](std::span<const std::uint8_t> parameters) {
    const Value request = with_member(qvd::cbor::decode(parameters).value(), 5,
                                      Value::map({{Value::text("up"), Value::boolean(false)}}));
    return original(qvd::cbor::encode(request));
  });
}

// While it lives, every draw from the random source fails.
class RandomSourceDown {
 public:
  RandomSourceDown() { RAND_set_rand_method(&refusing_); }
  ~RandomSourceDown() { RAND_set_rand_method(saved_); }
  RandomSourceDown(const RandomSourceDown&) = delete;
  RandomSourceDown& operator=(const RandomSourceDown&) = delete;

 private:
  static int refuse(unsigned char*, int) { return 0; }
  static int unavailable() { return 0; }
  const RAND_METHOD* saved_ = RAND_get_rand_method();
  RAND_METHOD refusing_{nullptr, &refuse, nullptr, nullptr, &refuse, &unavailable};
};

const qvd::Json& live_item(const qvd::ServiceAnswer& answer) { return *item(*answer, "liveTest"); }

TEST(LiveTest, NoFirstTouchTimesOutWithoutASecondRequest) {
  HealthRun health;
  auto& key = health.env.plug(kPath, KeyConfig::ctap21());
  auto answer = health.run(RunHealthCheck{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(live_item(answer).at("code"), "liveTouchTimeout");
  EXPECT_EQ(live_item(answer).at("level"), "action");
  EXPECT_EQ(health.steps, (std::vector<std::string>{"reading", "waitingForRegisterTouch"}));
  EXPECT_TRUE(rp_ids_of(key, 0x02).empty());
}

TEST(LiveTest, NoSecondTouchTimesOutToo) {
  HealthRun health;
  auto& key = health.env.plug(kPath, KeyConfig::ctap21());
  touch_in(key, health.env, {1});
  auto answer = health.run(RunHealthCheck{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(live_item(answer).at("code"), "liveTouchTimeout");
  EXPECT_EQ(health.steps, (std::vector<std::string>{"reading", "waitingForRegisterTouch", "waitingForAuthTouch"}));
}

TEST(LiveTest, AValidSignatureWithoutPresenceIsReported) {
  HealthRun health;
  auto& key = health.env.plug(kPath, KeyConfig::ctap21());
  sign_without_presence(key);
  touch_in(key, health.env, {1});
  auto answer = health.run(RunHealthCheck{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(live_item(answer).at("code"), "livePresenceMissing");
}

TEST(LiveTest, ASignatureThatDoesNotVerifyIsReported) {
  HealthRun health;
  auto& key = health.env.plug(kPath, KeyConfig::ctap21());
  alter_assertions(key, [](const Value& reply) {
    auto signature = *reply.find(3)->as_bytes();
    signature.back() ^= 0x01;
    return with_member(reply, 3, Value::bytes(signature));
  });
  touch_in(key, health.env, {1, 2});
  auto answer = health.run(RunHealthCheck{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(live_item(answer).at("code"), "liveSignatureInvalid");
  EXPECT_EQ(health.steps.back(), "verifying");
}

TEST(LiveTest, AKeyDemandingVerificationWhileItsPinMustChangeIsNotChecked) {
  KeyConfig config = KeyConfig::ctap21().with_pin(kPin);
  auto& info = std::get<softkey::InfoShape>(config.info);
  info.force_pin_change = true;
  for (auto& [name, on] : *info.options) {
    if (name == "makeCredUvNotRqd") on = false;
  }
  HealthRun health;
  auto& key = health.env.plug(kPath, config);
  touch_in(key, health.env, {1, 2});
  auto answer = health.run(RunHealthCheck{.pin = qvd::SecretText(kPin)});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(live_item(answer).at("code"), "livePinRequired");
  EXPECT_EQ(live_item(answer).at("level"), "skipped");
  EXPECT_EQ(item(*answer, "pinLength")->at("code"), "skippedNoPin");
  EXPECT_TRUE(rp_ids_of(key, 0x02).empty());
  EXPECT_EQ(key.stored().pin_retries, 8);
}

TEST(LiveTest, NoRandomValuesNoTouchPrompt) {
  HealthRun health;
  auto& key = health.env.plug(kPath, KeyConfig::ctap21());
  std::vector<std::string> steps;
  const qvd::EventSink sink{&steps, &qvd::discard_event};
  const auto record_step = [](const qvd::EventSink& to, std::string_view step) {
    static_cast<std::vector<std::string>*>(to.context)->emplace_back(step);
  };
  const RandomSourceDown down;
  auto outcome = qvd::health::run_live_test(health.env.service, kPath, std::nullopt, sink, record_step);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "乱数の生成に失敗しました。");
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(key.messages().empty());
}

}  // namespace
