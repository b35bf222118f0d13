// The getAssertion reply decoder, on replies put together piece by piece as keys send them.

#include "ctap2/get_assertion_reply.hpp"

#include <gtest/gtest.h>

#include "hex_bytes.hpp"

namespace qvd::ctap2 {
namespace {

using ctap2_test::hex;

// The members of one reply as hexadecimal text, each with its key; a case leaves one out or
// spoils it.
struct AssertionPieces {
  // {"id": 16 bytes, "type": "public-key"}
  std::string credential = "a2" "626964" "50" "000102030405060708090a0b0c0d0e0f" "6474797065" "6a7075626c69632d6b6579";
  // rpIdHash, UP and ED, counter 3, {"hmac-secret": 32 bytes}
  std::string auth_data = "5854" + std::string(64, '1') + "81" "00000003" "a1" "6b686d61632d736563726574" "5820" +
                          std::string(64, '9');
  std::string signature = "48" "30450220aabbccdd";
  // {"id": 4 bytes, "name": "alice", "displayName": "Al" and a byte that is not UTF-8}
  std::string user = "a3" "626964" "4401020304" "646e616d65" "65616c696365" "6b646973706c61794e616d65" "63416cff";
  std::string count = "03";

  std::vector<std::uint8_t> reply() const {
    std::string members;
    int present = 0;
    const auto add = [&](const char* key, const std::string& value) {
      if (value.empty()) return;
      members += key + value;
      ++present;
    };
    add("01", credential);
    add("02", auth_data);
    add("03", signature);
    add("04", user);
    add("05", count);
    return hex("a" + std::to_string(present) + members);  // a map of up to five members
  }
};

TEST(GetAssertionReply, ReadsEveryMember) {
  auto assertion = parse_get_assertion_reply(AssertionPieces().reply());
  ASSERT_TRUE(assertion.ok()) << assertion.error();
  EXPECT_EQ(assertion->credential_id, hex("000102030405060708090a0b0c0d0e0f"));
  EXPECT_EQ(assertion->auth_data.flags, 0x81);
  EXPECT_EQ(assertion->auth_data.sign_count, 3u);
  EXPECT_FALSE(assertion->auth_data.attested_credential.has_value());
  EXPECT_EQ(*assertion->auth_data.extension("hmac-secret")->as_bytes(), hex(std::string(64, '9')));
  EXPECT_EQ(assertion->signature, hex("30450220aabbccdd"));
  ASSERT_TRUE(assertion->user.has_value());
  EXPECT_EQ(assertion->user->id, hex("01020304"));
  EXPECT_EQ(assertion->user->name, "alice");
  EXPECT_EQ(assertion->user->display_name, "Al\xEF\xBF\xBD");
  EXPECT_EQ(assertion->number_of_credentials, 3u);
  EXPECT_TRUE(assertion->hmac_secret_outputs.empty());
}

TEST(GetAssertionReply, TakesAReplyWithoutTheOptionalMembers) {
  AssertionPieces pieces;
  pieces.credential = pieces.user = pieces.count = "";
  auto assertion = parse_get_assertion_reply(pieces.reply());
  ASSERT_TRUE(assertion.ok()) << assertion.error();
  EXPECT_FALSE(assertion->credential_id.has_value());
  EXPECT_FALSE(assertion->user.has_value());
  EXPECT_FALSE(assertion->number_of_credentials.has_value());
}

struct SpoiledCase {
  const char* name;
  void (*spoil)(AssertionPieces&);
  const char* reason;
};

class GetAssertionReplyRefuses : public ::testing::TestWithParam<SpoiledCase> {};

TEST_P(GetAssertionReplyRefuses, WhatDoesNotHoldTogether) {
  AssertionPieces pieces;
  GetParam().spoil(pieces);
  auto assertion = parse_get_assertion_reply(pieces.reply());
  ASSERT_FALSE(assertion.ok());
  EXPECT_NE(assertion.error().find(GetParam().reason), std::string::npos) << assertion.error();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, GetAssertionReplyRefuses,
    ::testing::Values(
        SpoiledCase{"no_auth_data", [](AssertionPieces& p) { p.auth_data = ""; }, "lacks authData"},
        SpoiledCase{"no_signature", [](AssertionPieces& p) { p.signature = ""; }, "lacks signature"},
        SpoiledCase{"signature_as_text", [](AssertionPieces& p) { p.signature = "6178"; }, "lacks signature"},
        SpoiledCase{"credential_without_id", [](AssertionPieces& p) { p.credential = "a0"; }, "lacks credential.id"},
        SpoiledCase{"credential_not_a_map", [](AssertionPieces& p) { p.credential = "4101"; }, "lacks credential.id"},
        SpoiledCase{"user_without_id", [](AssertionPieces& p) { p.user = "a1646e616d656161"; }, "lacks user.id"},
        SpoiledCase{"negative_count", [](AssertionPieces& p) { p.count = "20"; }, "numberOfCredentials"},
        SpoiledCase{"auth_data_cut_short", [](AssertionPieces& p) { p.auth_data = "5820" + std::string(64, '1'); },
                    "shorter than 37 bytes"},
        SpoiledCase{"extensions_announced_but_absent",
                    [](AssertionPieces& p) { p.auth_data = "5825" + std::string(64, '1') + "81" "00000003"; },
                    "extensions are not CBOR"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetAssertionReply, RefusesWhatIsNotAMap) {
  for (const std::string reply : {"80", "a1", ""}) {
    EXPECT_FALSE(parse_get_assertion_reply(hex(reply)).ok()) << reply;
  }
}

}  // namespace
}  // namespace qvd::ctap2
