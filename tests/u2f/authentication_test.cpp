// U2F authentication as the ledger uses it: does the key know a key handle, with or without a touch.

#include "u2f/authentication.hpp"

#include <gtest/gtest.h>

#include "fido/coded_texts.hpp"
#include "scripted_u2f_key.hpp"

namespace qvd::u2f {
namespace {

using namespace std::chrono_literals;
using u2f_test::Answer;
using u2f_test::Bytes;
using u2f_test::ScriptedConnection;

Parameter filled(std::uint8_t first) {
  Parameter parameter{};
  for (std::size_t i = 0; i < parameter.size(); ++i) parameter[i] = static_cast<std::uint8_t>(first + i);
  return parameter;
}

TEST(AuthenticateRequest, IsChallengeApplicationLengthAndHandle) {
  const Bytes handle(255, 0x5A);
  const Bytes body = build_u2f_authenticate_request(filled(0x00), filled(0x40), handle);
  ASSERT_EQ(body.size(), 32u + 32u + 1u + 255u);
  EXPECT_EQ(body[0], 0x00);
  EXPECT_EQ(body[31], 0x1F);
  EXPECT_EQ(body[32], 0x40);
  EXPECT_EQ(body[63], 0x5F);
  EXPECT_EQ(body[64], 0xFF);
  EXPECT_EQ(Bytes(body.begin() + 65, body.end()), handle);
}

TEST(CheckKeyHandle, AsksOnceWithoutATouch) {
  struct Case {
    std::uint16_t status_word;
    bool recognised;
  };
  const Case cases[] = {{0x6985, true}, {0x9000, true}, {0x6A80, false}, {0x6700, false}, {0x6F00, false}};
  for (const Case& c : cases) {
    ScriptedConnection key({Answer{{}, c.status_word}});
    auto recognised = u2f_check_key_handle(key.connection, filled(0x40), Bytes{1, 2, 3});
    ASSERT_TRUE(recognised.ok()) << recognised.error();
    EXPECT_EQ(*recognised, c.recognised) << std::hex << c.status_word;
    ASSERT_EQ(key.key->apdus().size(), 1u);
    EXPECT_EQ(key.key->apdus()[0][1], 0x02);
    EXPECT_EQ(key.key->apdus()[0][2], 0x07);
    EXPECT_EQ(key.clock.elapsed(), 0ms);
  }
}

TEST(AuthenticateWithTouch, PollsWithTheSameRequestUntilTouched) {
  ScriptedConnection key({Answer{{}, 0x6985}, Answer{{}, 0x6985}, Answer{{0x01, 0, 0, 0, 9}, 0x9000}});
  auto valid = u2f_authenticate_with_touch(key.connection, filled(0x40), Bytes{7, 7});
  ASSERT_TRUE(valid.ok()) << valid.error();
  EXPECT_TRUE(*valid);
  const auto& apdus = key.key->apdus();
  ASSERT_EQ(apdus.size(), 3u);
  EXPECT_EQ(apdus[0][2], 0x03);
  EXPECT_EQ(apdus[0], apdus[1]);
  EXPECT_EQ(apdus[1], apdus[2]);
  EXPECT_EQ(key.clock.elapsed(), 400ms);
}

TEST(AuthenticateWithTouch, AnswersWhatTheKeySays) {
  ScriptedConnection refused({Answer{{}, 0x6A80}});
  auto valid = u2f_authenticate_with_touch(refused.connection, filled(0x40), Bytes{7});
  ASSERT_TRUE(valid.ok());
  EXPECT_FALSE(*valid);

  ScriptedConnection broken({Answer{{}, 0x6700}});
  auto failed = u2f_authenticate_with_touch(broken.connection, filled(0x40), Bytes{7});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "U2F 照合に失敗しました (SW=0x6700)");
}

TEST(AuthenticateWithTouch, GivesUpAfterThirtySecondsWithoutATouch) {
  ScriptedConnection key({Answer{{}, 0x6985}});
  auto valid = u2f_authenticate_with_touch(key.connection, filled(0x40), Bytes{7});
  ASSERT_FALSE(valid.ok());
  EXPECT_EQ(valid.error(), fido::kUserActionTimeout);
  EXPECT_GE(key.clock.elapsed(), 30s);
  EXPECT_LT(key.clock.elapsed(), 30s + 250ms);
}

TEST(KeyHandleTooLong, IsNotRecognisedAndNotSent) {
  const Bytes too_long(256, 0x11);
  ScriptedConnection key({Answer{{}, 0x9000}});
  auto checked = u2f_check_key_handle(key.connection, filled(0x40), too_long);
  ASSERT_TRUE(checked.ok());
  EXPECT_FALSE(*checked);
  auto touched = u2f_authenticate_with_touch(key.connection, filled(0x40), too_long);
  ASSERT_TRUE(touched.ok());
  EXPECT_FALSE(*touched);
  EXPECT_TRUE(key.key->apdus().empty());

  // 255 bytes still fit the length byte and are sent.
  auto longest = u2f_check_key_handle(key.connection, filled(0x40), Bytes(255, 0x11));
  ASSERT_TRUE(longest.ok());
  EXPECT_TRUE(*longest);
  ASSERT_EQ(key.key->apdus().size(), 1u);
  EXPECT_EQ(key.key->apdus()[0][7 + 64], 0xFF);
}

}  // namespace
}  // namespace qvd::u2f
