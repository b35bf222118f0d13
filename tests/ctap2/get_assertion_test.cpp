// getAssertion in our CTAP2 client against software keys: the PIN token each kind of key gets,
// hmac-secret under both protocols with one and two salts, getNextAssertion and silent probes.

#include "ctap2/get_assertion.hpp"

#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include <set>

#include "ctap2/status.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"
#include "scripted_pin_key.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"

namespace qvd::ctap2 {
namespace {

using ctap2_test::ScriptedPinKey;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw6";
const std::vector<std::uint8_t> kCredentialId = {0xC0, 0xFF, 0xEE};

struct ClientOnSoftKey {
  softkey::FakeClock clock;
  softkey::SoftHidBackend backend{clock};
  softkey::SoftKey& key;
  std::optional<Device> device;
  std::vector<cbor::Value> assertion_requests;

  explicit ClientOnSoftKey(KeyConfig config) : key(backend.plug(kPath, std::move(config))) {
    device.emplace(Device::open(backend, clock, kPath, {}).value());
  }

  // The key answers getAssertion with `answer` (status byte first) and keeps each request.
  void answer_get_assertion(std::function<std::vector<std::uint8_t>(const cbor::Value&)> answer) {
    key.ctap().set(kCmdGetAssertion, [this, answer](std::span<const std::uint8_t> parameters) {
      assertion_requests.push_back(cbor::decode(parameters).value());
      return answer(assertion_requests.back());
    });
  }

  std::vector<std::int64_t> client_pin_subcommands() const {
    std::vector<std::int64_t> subcommands;
    for (const auto& request : key.ctap_log()) {
      if (request.command == kCmdClientPin) subcommands.push_back(*request.decoded()->find(2)->as_int());
    }
    return subcommands;
  }
};

// rpIdHash, flags, counter 1 and, when given, the extension outputs.
std::vector<std::uint8_t> auth_data(std::uint8_t flags, const std::optional<cbor::Value>& extensions = {}) {
  std::vector<std::uint8_t> data(37, 0x00);
  std::fill_n(data.begin(), 32, 0x11);
  data[32] = flags;
  data[36] = 1;
  if (extensions) {
    const auto encoded = cbor::encode(*extensions);
    data.insert(data.end(), encoded.begin(), encoded.end());
  }
  return data;
}

std::vector<std::uint8_t> assertion_reply(std::vector<std::uint8_t> data, std::optional<std::uint64_t> count = {}) {
  cbor::Map members = {
      {cbor::Value::integer(1), cbor::Value::map({{cbor::Value::text("id"), cbor::Value::bytes(kCredentialId)},
                                                  {cbor::Value::text("type"), cbor::Value::text("public-key")}})},
      {cbor::Value::integer(2), cbor::Value::bytes(std::move(data))},
      {cbor::Value::integer(3), cbor::Value::bytes({0x30, 0x00})},
  };
  if (count) members.emplace_back(cbor::Value::integer(5), cbor::Value(cbor::Unsigned{*count}));
  return softkey::ok_reply(cbor::Value::map(std::move(members)));
}

KeyConfig with_protocols(KeyConfig config, std::vector<std::uint64_t> protocols) {
  std::get<softkey::InfoShape>(config.info).pin_uv_auth_protocols = std::move(protocols);
  return config;
}

struct TokenCase {
  const char* name;
  KeyConfig config;
  std::int64_t token_subcommand;  // getPinToken (5) or the one with permissions (9)
  std::int64_t protocol;
  std::size_t param_size;
};

class AssertionWithPin : public ::testing::TestWithParam<TokenCase> {};

TEST_P(AssertionWithPin, IsAuthenticatedWithTheTokenTheKeyKnows) {
  const TokenCase& c = GetParam();
  ClientOnSoftKey soft(c.config);
  soft.answer_get_assertion([](const cbor::Value&) { return assertion_reply(auth_data(0x05)); });
  const AssertionRequest request{.rp_id = "example.com", .allow_list = {kCredentialId}};

  auto assertions = get_assertion(*soft.device, request, "1234");
  ASSERT_TRUE(assertions.ok()) << assertions.error();
  ASSERT_EQ(assertions->size(), 1u);
  EXPECT_EQ(assertions->front().credential_id, kCredentialId);

  EXPECT_EQ(soft.client_pin_subcommands(), (std::vector<std::int64_t>{2, c.token_subcommand}));
  if (c.token_subcommand == 9) {
    const auto token_request = soft.key.ctap_log()[2].decoded();
    EXPECT_EQ(token_request->find(9)->as_int(), kPermissionGetAssertion);
    EXPECT_EQ(*token_request->find(10)->as_text(), "example.com");
  }
  const cbor::Value& sent = soft.assertion_requests.front();
  EXPECT_EQ(sent.find(7)->as_int(), c.protocol);
  EXPECT_EQ(sent.find(6)->as_bytes()->size(), c.param_size);
  EXPECT_EQ(sent.find(5), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AssertionWithPin,
    ::testing::Values(TokenCase{"ctap20", KeyConfig::ctap20().with_pin("1234"), 5, 1, 16},
                      TokenCase{"ctap21", KeyConfig::ctap21().with_pin("1234"), 9, 1, 16},
                      TokenCase{"ctap21_protocol_two", with_protocols(KeyConfig::ctap21().with_pin("1234"), {2}), 9, 2, 32}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<std::uint8_t> hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> tag(32);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), tag.data(), &length);
  return tag;
}

// What a key holding one credential does with hmac-secret: checks saltAuth, and answers
// HMAC-SHA-256(credRandom, salt) for each salt, encrypted; `extra` bytes make the output longer.
struct HmacSecretKey {
  ScriptedPinKey& pin_key;
  std::vector<std::uint8_t> cred_random = std::vector<std::uint8_t>(32, 0x42);
  std::size_t extra = 0;

  std::vector<std::uint8_t> operator()(const cbor::Value& request) const {
    const cbor::Value& input = *request.find(4)->find("hmac-secret");
    const auto protocol = input.find(4) ? PinProtocolVersion::two : PinProtocolVersion::one;
    const SecretBytes shared = pin_key.shared_secret(*input.find(1), protocol);
    const cbor::Bytes& salt_enc = *input.find(2)->as_bytes();
    if (authenticate(protocol, shared.span(), salt_enc).value() != *input.find(3)->as_bytes()) return {softkey::kCtap2ErrPinAuthInvalid};
    const SecretBytes salts = decrypt(protocol, shared, salt_enc).value();
    std::vector<std::uint8_t> outputs;
    for (std::size_t offset = 0; offset < salts.size(); offset += 32) {
      const auto output = hmac_sha256(cred_random, salts.span().subspan(offset, 32));
      outputs.insert(outputs.end(), output.begin(), output.end());
    }
    outputs.resize(outputs.size() + extra, 0x00);
    const auto encrypted = encrypt(protocol, shared, outputs).value();
    return assertion_reply(auth_data(0x81, cbor::Value::map({{cbor::Value::text("hmac-secret"),
                                                              cbor::Value::bytes(encrypted)}})));
  }
};

struct HmacCase {
  const char* name;
  std::vector<std::uint64_t> protocols;
  bool two_salts;
};

class AssertionWithHmacSecret : public ::testing::TestWithParam<HmacCase> {};

TEST_P(AssertionWithHmacSecret, DecryptsOneOutputPerSalt) {
  const HmacCase& c = GetParam();
  ClientOnSoftKey soft(with_protocols(KeyConfig::ctap21(), c.protocols));
  ScriptedPinKey pin_key(soft.key, "1234", {});
  const HmacSecretKey key_side{pin_key};
  soft.answer_get_assertion(key_side);

  HmacSecretSalts salts{.first = HmacSecretSalt{}};
  salts.first.fill(0x01);
  if (c.two_salts) salts.second = HmacSecretSalt{0x02, 0x03};
  auto assertions = get_assertion(*soft.device, {.rp_id = "example.com", .allow_list = {kCredentialId}, .hmac_secret = salts},
                                  std::nullopt);
  ASSERT_TRUE(assertions.ok()) << assertions.error();

  const auto& outputs = assertions->front().hmac_secret_outputs;
  ASSERT_EQ(outputs.size(), c.two_salts ? 2u : 1u);
  EXPECT_TRUE(std::ranges::equal(outputs[0].span(), hmac_sha256(key_side.cred_random, salts.first)));
  if (c.two_salts) {
    EXPECT_TRUE(std::ranges::equal(outputs[1].span(), hmac_sha256(key_side.cred_random, *salts.second)));
  }
  const cbor::Value& input = *soft.assertion_requests.front().find(4)->find("hmac-secret");
  const bool protocol_two = c.protocols == std::vector<std::uint64_t>{2};
  EXPECT_EQ(input.find(4) != nullptr, protocol_two);
  EXPECT_EQ(soft.client_pin_subcommands(), (std::vector<std::int64_t>{2}));
}

INSTANTIATE_TEST_SUITE_P(Protocols, AssertionWithHmacSecret,
                         ::testing::Values(HmacCase{"one_salt_protocol_one", {1}, false},
                                           HmacCase{"two_salts_protocol_one", {2, 1}, true},
                                           HmacCase{"one_salt_protocol_two", {2}, false},
                                           HmacCase{"two_salts_protocol_two", {2}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AssertionWithHmacSecret, AnOutputOfAnotherLengthIsNoOutput) {
  for (const std::vector<std::uint64_t>& protocols : {std::vector<std::uint64_t>{1}, std::vector<std::uint64_t>{2}}) {
    ClientOnSoftKey soft(with_protocols(KeyConfig::ctap21(), protocols));
    ScriptedPinKey pin_key(soft.key, "1234", {});
    soft.answer_get_assertion(HmacSecretKey{.pin_key = pin_key, .extra = 16});
    auto assertions = get_assertion(*soft.device, {.rp_id = "example.com", .hmac_secret = HmacSecretSalts{}}, std::nullopt);
    ASSERT_TRUE(assertions.ok()) << assertions.error();
    EXPECT_TRUE(assertions->front().hmac_secret_outputs.empty());
  }
}

TEST(GetAssertion, FetchesEveryFurtherAssertionTheKeyAnnounces) {
  ClientOnSoftKey soft(KeyConfig::ctap21());
  soft.answer_get_assertion([](const cbor::Value&) { return assertion_reply(auth_data(0x01), 3); });
  int next = 0;
  soft.key.ctap().set(kCmdGetNextAssertion, [&next](std::span<const std::uint8_t> parameters) {
    EXPECT_TRUE(parameters.empty());
    ++next;
    return assertion_reply(auth_data(0x01));
  });
  auto assertions = get_assertion(*soft.device, {.rp_id = "example.com"}, std::nullopt);
  ASSERT_TRUE(assertions.ok()) << assertions.error();
  EXPECT_EQ(assertions->size(), 3u);
  EXPECT_EQ(next, 2);
}

TEST(GetAssertion, AnswersTheKeysStatus) {
  ClientOnSoftKey soft(KeyConfig::ctap21());
  soft.answer_get_assertion([](const cbor::Value&) { return std::vector<std::uint8_t>{kErrNoCredentials}; });
  auto assertions = get_assertion(*soft.device, {.rp_id = "example.com", .allow_list = {kCredentialId}}, std::nullopt);
  ASSERT_FALSE(assertions.ok());
  EXPECT_EQ(assertions.failure().status, kErrNoCredentials);
  EXPECT_EQ(assertions.error(), "0x2E CTAP2_ERR_NO_CREDENTIALS");
}

TEST(GetAssertion, ProbesSilentlyOnARawConnection) {
  ClientOnSoftKey soft(KeyConfig::ctap21());
  soft.answer_get_assertion([](const cbor::Value&) { return assertion_reply(auth_data(0x00)); });
  AssertionRequest probe{.rp_id = "example.com", .allow_list = {kCredentialId}, .user_presence = false};
  auto assertions = get_assertion(soft.device->connection(), probe);
  ASSERT_TRUE(assertions.ok()) << assertions.error();
  EXPECT_EQ(*soft.assertion_requests.front().find(5),
            cbor::Value::map({{cbor::Value::text("up"), cbor::Value::boolean(false)}}));
  EXPECT_TRUE(soft.client_pin_subcommands().empty());
}

// Against the key's own getAssertion, which checks the PIN token and answers hmac-secret itself.
struct KeyCheckingItself {
  const char* name;
  KeyConfig config;
};

class AssertionOnAKeyThatChecks : public ::testing::TestWithParam<KeyCheckingItself> {};

TEST_P(AssertionOnAKeyThatChecks, IsAcceptedWithThePinAndGivesStableHmacSecretOutputs) {
  ClientOnSoftKey soft(GetParam().config);
  const std::vector<std::uint8_t> id = soft.key.add_credential("example.com", -7, true);
  HmacSecretSalts salts;
  salts.first.fill(0x5A);
  salts.second = HmacSecretSalt{};
  const AssertionRequest request{.rp_id = "example.com", .allow_list = {id}, .hmac_secret = salts};

  std::vector<std::vector<std::uint8_t>> first_outputs;
  for (const std::optional<std::string_view> pin : {std::optional<std::string_view>("1234"),
                                                    std::optional<std::string_view>("1234"),
                                                    std::optional<std::string_view>()}) {
    soft.key.touch();
    auto assertions = get_assertion(*soft.device, request, pin);
    ASSERT_TRUE(assertions.ok()) << assertions.error();
    const Assertion& assertion = assertions->front();
    EXPECT_EQ(assertion.credential_id, id);
    EXPECT_EQ((assertion.auth_data.flags & kFlagUserVerified) != 0, pin.has_value());
    ASSERT_EQ(assertion.hmac_secret_outputs.size(), 2u);
    first_outputs.emplace_back(assertion.hmac_secret_outputs[0].span().begin(), assertion.hmac_secret_outputs[0].span().end());
    EXPECT_FALSE(std::ranges::equal(assertion.hmac_secret_outputs[0].span(), assertion.hmac_secret_outputs[1].span()));
  }
  // The same salt gives the same output under user verification, another one without.
  EXPECT_EQ(first_outputs[0], first_outputs[1]);
  EXPECT_NE(first_outputs[0], first_outputs[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AssertionOnAKeyThatChecks,
    ::testing::Values(KeyCheckingItself{"ctap20", KeyConfig::ctap20().with_pin("1234")},
                      KeyCheckingItself{"ctap21", KeyConfig::ctap21().with_pin("1234")},
                      KeyCheckingItself{"ctap21_protocol_two", with_protocols(KeyConfig::ctap21().with_pin("1234"), {2})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssertionOnAKeyThatChecks, AWrongPinIsTheKeysRefusal) {
  ClientOnSoftKey soft(KeyConfig::ctap21().with_pin("1234"));
  const std::vector<std::uint8_t> id = soft.key.add_credential("example.com");
  auto assertions = get_assertion(*soft.device, {.rp_id = "example.com", .allow_list = {id}}, "4321");
  ASSERT_FALSE(assertions.ok());
  EXPECT_EQ(assertions.failure().status, kErrPinInvalid);
  for (const auto& request : soft.key.ctap_log()) EXPECT_NE(request.command, kCmdGetAssertion);
}

TEST(AssertionOnAKeyThatChecks, GivesEveryDiscoverableCredentialByGetNextAssertion) {
  ClientOnSoftKey soft(KeyConfig::ctap21());
  for (std::uint8_t user = 1; user <= 3; ++user) {
    soft.key.add_resident_credential({.rp_id = "example.com", .user_id = {user}});
  }
  soft.key.touch();
  auto assertions = get_assertion(*soft.device, {.rp_id = "example.com"}, std::nullopt);
  ASSERT_TRUE(assertions.ok()) << assertions.error();
  ASSERT_EQ(assertions->size(), 3u);
  std::set<std::vector<std::uint8_t>> users;
  for (const Assertion& assertion : *assertions) users.insert(assertion.user.value().id);
  EXPECT_EQ(users.size(), 3u);
}

}  // namespace
}  // namespace qvd::ctap2
