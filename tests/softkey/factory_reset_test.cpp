// authenticatorReset as a host sees it on the clock: the 10-second window after power-up, the
// UPNEEDED keep-alives while the key waits for the user, and what each way the wait ends leaves
// of the key.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "softkey/ctap_host.hpp"
#include "softkey/factory_reset.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/raw_host.hpp"
#include "softkey/soft_hid_backend.hpp"

namespace softkey {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPath = "/dev/hidraw0";
const Bytes kReset{kCtapReset};

// A key with something to lose: a PIN, settings away from their defaults and a credential.
KeyConfig used_key() {
  KeyConfig config = KeyConfig::ctap21().with_pin("8642");
  InfoShape& info = std::get<InfoShape>(config.info);
  info.force_pin_change = true;
  info.min_pin_length = 8;
  config.pin_retries = 5;
  return config;
}

struct Ending {
  std::uint8_t status = 0xFF;  // of the CTAPHID_CBOR reply; 0xFF: none came
  int up_needed = 0;           // UPNEEDED keep-alives before it
  std::chrono::milliseconds after{0};
};

// Sends authenticatorReset on a channel of its own and reads until the key's reply; `on_keepalive`
// runs after each keep-alive read, with its count.
Ending reset_exchange(FakeClock& clock, qvd::HidDevice& device,
                      const std::function<void(std::uint32_t cid, int keepalives)>& on_keepalive = {}) {
  const std::uint32_t cid = host::allocate_channel(device);
  EXPECT_TRUE(host::write_message(device, cid, kCmdCbor, kReset));
  const auto start = clock.elapsed();
  Ending ending;
  for (int reads = 0; reads < 1000; ++reads) {
    const auto message = host::read_message(device, 1000);
    if (!message || message->cid != cid) continue;
    if (message->command == kCmdKeepalive) {
      EXPECT_EQ(message->payload, Bytes{static_cast<std::uint8_t>(KeepaliveStatus::UpNeeded)});
      ++ending.up_needed;
      if (on_keepalive) on_keepalive(cid, ending.up_needed);
      continue;
    }
    EXPECT_EQ(message->command, kCmdCbor);
    EXPECT_EQ(message->payload.size(), 1u);
    ending = {message->payload.at(0), ending.up_needed, clock.elapsed() - start};
    break;
  }
  return ending;
}

struct ResetCase {
  const char* name;
  std::chrono::milliseconds since_power_up;
  std::function<void(SoftKey&)> user;  // what the user does once the request was sent
  std::uint8_t status;
  int up_needed;
  std::chrono::milliseconds after;
  bool wiped;
};

class FactoryReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(FactoryReset, EndsAsTheUserAndTheWindowDecide) {
  const ResetCase& c = GetParam();
  FakeClock clock;
  SoftHidBackend hid(clock);
  SoftKey& key = hid.plug(kPath, used_key());
  key.add_resident_credential({.rp_id = "example.com", .user_id = {1}});
  const StoredState before = key.stored();
  auto device = hid.open(kPath);
  ASSERT_TRUE(device.ok());
  clock.advance(c.since_power_up);
  if (c.user) c.user(key);

  const Ending ending = reset_exchange(clock, **device);
  EXPECT_EQ(ending.status, c.status);
  EXPECT_EQ(ending.up_needed, c.up_needed);
  EXPECT_EQ(ending.after, c.after);

  const StoredState& after = key.stored();
  EXPECT_EQ(after.credentials.empty(), c.wiped);
  EXPECT_EQ(after.pin.has_value(), !c.wiped);
  EXPECT_EQ(after.key_wrapping_secret != before.key_wrapping_secret, c.wiped);
  if (c.wiped) {
    EXPECT_EQ(after.pin_retries, kMaxPinRetries);
    EXPECT_FALSE(after.force_pin_change);
    EXPECT_EQ(after.min_pin_length, kDefaultMinPinLength);
    EXPECT_EQ(after.attestation_certificate, before.attestation_certificate) << "put in at the factory";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FactoryReset,
    ::testing::Values(
        ResetCase{"TouchedWhileItBlinks", 0ms, [](SoftKey& key) { key.touch_after(250ms); }, kCtap2Ok, 2, 250ms, true},
        ResetCase{"TouchedJustBefore", 3s, [](SoftKey& key) { key.touch(); }, kCtap2Ok, 0, 0ms, true},
        ResetCase{"SentAtTheEndOfTheWindow", 10s, [](SoftKey& key) { key.touch_after(100ms); }, kCtap2Ok, 0, 100ms,
                  true},
        ResetCase{"SentAfterTheWindow", 10001ms, [](SoftKey& key) { key.touch(); }, kCtap2ErrNotAllowed, 0, 0ms,
                  false},
        ResetCase{"Denied", 0ms, [](SoftKey& key) { key.deny_after(350ms); }, kCtap2ErrOperationDenied, 3, 350ms,
                  false},
        ResetCase{"NeverTouched", 0ms, nullptr, kCtap2ErrUserActionTimeout, 299, 30s, false},
        ResetCase{"TouchedTooLate", 0ms, [](SoftKey& key) { key.touch_after(31s); }, kCtap2ErrUserActionTimeout, 299,
                  30s, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FactoryReset, ACancelEndsTheWaitAndALateTouchWipesNothing) {
  FakeClock clock;
  SoftHidBackend hid(clock);
  SoftKey& key = hid.plug(kPath, used_key());
  key.add_resident_credential({.rp_id = "example.com", .user_id = {1}});
  auto device = hid.open(kPath);
  ASSERT_TRUE(device.ok());
  key.touch_after(1s);

  const Ending ending = reset_exchange(clock, **device, [&](std::uint32_t cid, int keepalives) {
    if (keepalives == 3) {
      EXPECT_TRUE(host::write_message(**device, cid, kCmdCancel, {}));
    }
  });
  EXPECT_EQ(ending.status, kCtap2ErrKeepaliveCancel);
  EXPECT_EQ(ending.up_needed, 3);
  EXPECT_EQ(ending.after, 300ms);

  clock.advance(2s);
  EXPECT_FALSE(host::read_report(**device, 100).has_value()) << "nothing waits for the late touch";
  EXPECT_EQ(key.stored().credentials.size(), 1u);
  EXPECT_TRUE(key.stored().pin.has_value());
}

TEST(FactoryReset, TheWindowStartsAgainAtEveryPowerUp) {
  FakeClock clock;
  SoftHidBackend hid(clock);
  hid.plug(kPath, used_key());
  clock.advance(15s);
  SoftKey& key = hid.replug(kPath, "/dev/hidraw7");
  auto device = hid.open("/dev/hidraw7");
  ASSERT_TRUE(device.ok());
  clock.advance(9s);
  key.touch_after(500ms);
  EXPECT_EQ(reset_exchange(clock, **device).status, kCtap2Ok);
  EXPECT_FALSE(key.stored().pin.has_value());
}

TEST(FactoryReset, AWipedKeyTellsSoInItsGetInfoAndTakesANewPin) {
  FakeClock clock;
  SoftKey key(used_key(), clock);
  host::CtapHost host(key);
  ASSERT_EQ(host::info_option(host, "clientPin"), true);
  key.touch();
  ASSERT_EQ(host.send(kCtapReset, Bytes{}).status, kCtap2Ok);
  EXPECT_EQ(host::info_option(host, "clientPin"), false);
  EXPECT_EQ(host::info_member(host, 0x0C), qvd::cbor::Value::boolean(false)) << "forcePINChange";
  EXPECT_EQ(host::info_member(host, 0x0D), qvd::cbor::Value::integer(4)) << "minPINLength";
}

}  // namespace
}  // namespace softkey
