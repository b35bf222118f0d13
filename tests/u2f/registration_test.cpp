// U2F registration: the P1 retry, touch polling on the clock, the status words that end it and
// the reading of the key handle.

#include "u2f/registration.hpp"

#include <gtest/gtest.h>

#include "fido/coded_texts.hpp"
#include "scripted_u2f_key.hpp"

namespace qvd::u2f {
namespace {

using namespace std::chrono_literals;
using u2f_test::Answer;
using u2f_test::Bytes;
using u2f_test::ScriptedConnection;

Parameter application() {
  Parameter parameter{};
  for (std::size_t i = 0; i < parameter.size(); ++i) parameter[i] = static_cast<std::uint8_t>(0xA0 + i);
  return parameter;
}

// Reserved byte, 65 bytes of public key, the key handle's length and the handle, then a stand-in
// for the certificate and signature.
Bytes registration_data(const Bytes& key_handle) {
  Bytes data{0x05};
  data.insert(data.end(), 65, 0x04);
  data.push_back(static_cast<std::uint8_t>(key_handle.size()));
  data.insert(data.end(), key_handle.begin(), key_handle.end());
  data.insert(data.end(), {0x30, 0x01, 0x00});
  return data;
}

std::uint8_t p1_of(const Bytes& apdu) { return apdu[2]; }

TEST(U2fRegister, SendsChallengeAndApplicationAndReadsTheKeyHandle) {
  const Bytes handle{0x10, 0x20, 0x30};
  ScriptedConnection key({Answer{registration_data(handle), 0x9000}});
  auto registered = u2f_register(key.connection, application());
  ASSERT_TRUE(registered.ok()) << registered.error();
  EXPECT_EQ(*registered, handle);

  ASSERT_EQ(key.key->apdus().size(), 1u);
  const Bytes& apdu = key.key->apdus()[0];
  EXPECT_EQ(Bytes(apdu.begin(), apdu.begin() + 7), (Bytes{0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x40}));
  // The challenge: two version-4 UUIDs.
  EXPECT_EQ(apdu[7 + 6] & 0xF0, 0x40);
  EXPECT_EQ(apdu[7 + 16 + 6] & 0xF0, 0x40);
  const Parameter expected = application();
  EXPECT_EQ(Bytes(apdu.begin() + 7 + 32, apdu.begin() + 7 + 64), Bytes(expected.begin(), expected.end()));
}

TEST(U2fRegister, RetriesOnceWithP1ZeroAfterIncorrectP1P2) {
  ScriptedConnection key({Answer{{}, 0x6A86}, Answer{registration_data({0x01}), 0x9000}});
  auto registered = u2f_register(key.connection, application());
  ASSERT_TRUE(registered.ok()) << registered.error();
  ASSERT_EQ(key.key->apdus().size(), 2u);
  EXPECT_EQ(p1_of(key.key->apdus()[0]), 0x03);
  EXPECT_EQ(p1_of(key.key->apdus()[1]), 0x00);
  // The same request data both times, and no pause in between.
  EXPECT_TRUE(std::equal(key.key->apdus()[0].begin() + 3, key.key->apdus()[0].end(), key.key->apdus()[1].begin() + 3));
  EXPECT_EQ(key.clock.elapsed(), 0ms);
}

TEST(U2fRegister, IncorrectP1P2ForBothFormsFails) {
  ScriptedConnection key({Answer{{}, 0x6A86}});
  auto registered = u2f_register(key.connection, application());
  ASSERT_FALSE(registered.ok());
  EXPECT_EQ(registered.error(), "U2F 登録に失敗しました (SW=0x6a86)");
  EXPECT_EQ(key.key->apdus().size(), 2u);
}

TEST(U2fRegister, PollsEvery200msUntilTouched) {
  ScriptedConnection key({Answer{{}, 0x6A86}, Answer{{}, 0x6985}, Answer{{}, 0x6985}, Answer{registration_data({0x07}), 0x9000}});
  auto registered = u2f_register(key.connection, application());
  ASSERT_TRUE(registered.ok()) << registered.error();
  ASSERT_EQ(key.key->apdus().size(), 4u);
  // The retry form is kept while polling.
  EXPECT_EQ(p1_of(key.key->apdus()[3]), 0x00);
  EXPECT_EQ(key.clock.elapsed(), 400ms);
}

TEST(U2fRegister, GivesUpAfterThirtySecondsWithoutATouch) {
  ScriptedConnection key({Answer{{}, 0x6985}});
  auto registered = u2f_register(key.connection, application());
  ASSERT_FALSE(registered.ok());
  EXPECT_EQ(registered.error(), fido::kUserActionTimeout);
  EXPECT_GE(key.clock.elapsed(), 30s);
  EXPECT_LT(key.clock.elapsed(), 30s + 250ms);
  EXPECT_NEAR(static_cast<double>(key.key->apdus().size()), 150.0, 1.0);
}

TEST(U2fRegister, AnswersStatusWordsThatEndIt) {
  struct Case {
    std::uint16_t status_word;
    std::string_view text;
  };
  const Case cases[] = {
      {0x6D00, fido::kU2fUnsupported},
      {0x6E00, fido::kU2fUnsupported},
      {0x6700, "U2F 登録に失敗しました (SW=0x6700)"},
      {0x6A80, "U2F 登録に失敗しました (SW=0x6a80)"},
  };
  for (const Case& c : cases) {
    ScriptedConnection key({Answer{{}, c.status_word}});
    auto registered = u2f_register(key.connection, application());
    ASSERT_FALSE(registered.ok());
    EXPECT_EQ(registered.error(), c.text);
    EXPECT_EQ(key.key->apdus().size(), 1u);
  }
}

TEST(RegistrationKeyHandle, IsReadOnlyFromAWellFormedReply) {
  struct Case {
    const char* name;
    Bytes data;
    std::string expected;  // the error text, or "" for success
  };
  Bytes short_reply = registration_data({0x01});
  short_reply.resize(66);
  Bytes wrong_reserved = registration_data({0x01});
  wrong_reserved[0] = 0x04;
  Bytes zero_length(67, 0x00);
  zero_length[0] = 0x05;
  Bytes one_byte_missing = zero_length;
  one_byte_missing[66] = 1;
  Bytes one_byte_present = one_byte_missing;
  one_byte_present.push_back(0xEE);
  const Case cases[] = {
      {"shorter than 67 bytes", short_reply, "U2F 登録応答が短すぎます。"},
      {"reserved byte not 05", wrong_reserved, "U2F 登録応答の予約バイトが不正です: 0x04"},
      {"handle length 0", zero_length, "U2F 登録応答の Key Handle が不正です。"},
      {"handle beyond the data", one_byte_missing, "U2F 登録応答の Key Handle が不正です。"},
      {"one-byte handle", one_byte_present, ""},
  };
  for (const Case& c : cases) {
    auto handle = read_registration_key_handle(c.data);
    if (c.expected.empty()) {
      ASSERT_TRUE(handle.ok()) << c.name << ": " << handle.error();
      EXPECT_EQ(*handle, Bytes{0xEE}) << c.name;
    } else {
      ASSERT_FALSE(handle.ok()) << c.name;
      EXPECT_EQ(handle.error(), c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace qvd::u2f
