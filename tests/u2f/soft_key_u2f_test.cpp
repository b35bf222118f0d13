// Our U2F messages against the software key's U2F applet: registration with touches and the
// P1 retry, then the two authenticate forms on the handle it made.

#include <gtest/gtest.h>

#include "ctaphid/connection.hpp"
#include "fido/coded_texts.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "u2f/authentication.hpp"
#include "u2f/registration.hpp"

namespace qvd::u2f {
namespace {

using namespace std::chrono_literals;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw8";

Parameter parameter(std::uint8_t fill) {
  Parameter value{};
  value.fill(fill);
  return value;
}

struct U2fKey {
  softkey::FakeClock clock;
  softkey::SoftHidBackend backend{clock};
  softkey::SoftKey* key = nullptr;
  ctaphid::Connection connection;

  explicit U2fKey(KeyConfig config) {
    key = &backend.plug(kPath, std::move(config));
    auto device = backend.open(kPath);
    EXPECT_TRUE(device.ok());
    connection.device = std::move(*device);
    connection.clock = &clock;
    auto allocated = ctaphid::ctaphid_init(connection);
    EXPECT_TRUE(allocated.ok()) << allocated.error();
  }

  // The P1 of every U2F register request the key received.
  std::vector<std::uint8_t> register_p1s() const {
    std::vector<std::uint8_t> p1s;
    for (const auto& message : key->messages()) {
      if (message.command == 0x83 && message.payload.size() > 2 && message.payload[1] == 0x01) {
        p1s.push_back(message.payload[2]);
      }
    }
    return p1s;
  }
};

TEST(SoftKeyU2f, RegistersAfterATouchAndRecognisesTheHandle) {
  U2fKey u2f(KeyConfig::u2f_only());
  u2f.key->touch_after(1s);
  auto handle = u2f_register(u2f.connection, parameter(0xA1));
  ASSERT_TRUE(handle.ok()) << handle.error();
  EXPECT_FALSE(handle->empty());
  EXPECT_GE(u2f.clock.elapsed(), 1s);

  auto known = u2f_check_key_handle(u2f.connection, parameter(0xA1), *handle);
  ASSERT_TRUE(known.ok()) << known.error();
  EXPECT_TRUE(*known);
  auto other_application = u2f_check_key_handle(u2f.connection, parameter(0xB2), *handle);
  ASSERT_TRUE(other_application.ok());
  EXPECT_FALSE(*other_application);

  u2f.key->touch_after(600ms);
  auto touched = u2f_authenticate_with_touch(u2f.connection, parameter(0xA1), *handle);
  ASSERT_TRUE(touched.ok()) << touched.error();
  EXPECT_TRUE(*touched);
  auto refused = u2f_authenticate_with_touch(u2f.connection, parameter(0xB2), *handle);
  ASSERT_TRUE(refused.ok()) << refused.error();
  EXPECT_FALSE(*refused);
}

TEST(SoftKeyU2f, RegistersWithP1ZeroOnAKeyThatRefusesTheOther) {
  KeyConfig config = KeyConfig::u2f_only();
  config.u2f_register_needs_p1_zero = true;
  U2fKey u2f(config);
  u2f.key->touch();
  auto handle = u2f_register(u2f.connection, parameter(0xA1));
  ASSERT_TRUE(handle.ok()) << handle.error();
  EXPECT_EQ(u2f.register_p1s(), (std::vector<std::uint8_t>{0x03, 0x00}));
}

TEST(SoftKeyU2f, RegistrationWithoutATouchTimesOut) {
  U2fKey u2f(KeyConfig::u2f_only());
  auto handle = u2f_register(u2f.connection, parameter(0xA1));
  ASSERT_FALSE(handle.ok());
  EXPECT_EQ(handle.error(), fido::kUserActionTimeout);
  EXPECT_GE(u2f.clock.elapsed(), 30s);
}

}  // namespace
}  // namespace qvd::u2f
