// The makeCredential reply decoder and the authenticator data inside it, on replies put
// together piece by piece as keys send them.

#include "ctap2/make_credential_reply.hpp"

#include <gtest/gtest.h>

#include "hex_bytes.hpp"
#include "make_credential_reply_pieces.hpp"

namespace qvd::ctap2 {
namespace {

using ctap2_test::hex;
using ctap2_test::ReplyPieces;

TEST(MakeCredentialReply, ReadsEveryMember) {
  const ReplyPieces pieces;
  auto reply = parse_make_credential_reply(pieces.reply());
  ASSERT_TRUE(reply.ok()) << reply.error();

  EXPECT_EQ(reply->fmt, "packed");
  const AuthenticatorData& data = reply->auth_data;
  EXPECT_EQ(data.bytes, hex(pieces.auth_data()));
  EXPECT_EQ(std::vector<std::uint8_t>(data.rp_id_hash.begin(), data.rp_id_hash.end()), hex(pieces.rp_id_hash));
  EXPECT_EQ(data.flags, 0xC5);
  EXPECT_EQ(data.sign_count, 7u);

  const AttestedCredential& credential = reply->credential();
  EXPECT_EQ(std::vector<std::uint8_t>(credential.aaguid.begin(), credential.aaguid.end()), hex(pieces.aaguid));
  EXPECT_EQ(credential.credential_id, hex("0102030405060708090a0b0c0d0e0f10"));
  EXPECT_EQ(credential.public_key_bytes, hex(pieces.cose_key));
  EXPECT_EQ(credential.public_key.find(3)->as_int(), -7);
  EXPECT_EQ(credential.public_key.find(-2)->as_bytes()->size(), 32u);

  ASSERT_TRUE(data.extensions.has_value());
  std::vector<std::string> names;
  for (const auto& [name, value] : *data.extensions->as_map()) names.push_back(*name.as_text());
  EXPECT_EQ(names, (std::vector<std::string>{"hmac-secret", "credProtect"}));
  EXPECT_EQ(data.extension("hmac-secret")->as_bool(), true);
  EXPECT_EQ(data.extension("credBlob"), nullptr);

  std::vector<std::string> statement;
  for (const auto& [name, value] : *reply->att_stmt.as_map()) statement.push_back(*name.as_text());
  EXPECT_EQ(statement, (std::vector<std::string>{"alg", "sig", "x5c"}));
}

TEST(MakeCredentialReply, ReadsAuthenticatorDataWithoutExtensions) {
  ReplyPieces pieces;
  pieces.flags = "41";
  pieces.extensions.clear();
  auto reply = parse_make_credential_reply(pieces.reply());
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_FALSE(reply->auth_data.extensions.has_value());
  EXPECT_EQ(reply->credential().public_key_bytes, hex(pieces.cose_key));
}

struct SpoiledCase {
  const char* name;
  std::vector<std::uint8_t> reply;
  const char* reason;  // what the decoder's text names
};

std::vector<std::uint8_t> spoiled(void (*spoil)(ReplyPieces&)) {
  ReplyPieces pieces;
  spoil(pieces);
  return pieces.reply();
}

class MakeCredentialReplyRefuses : public ::testing::TestWithParam<SpoiledCase> {};

TEST_P(MakeCredentialReplyRefuses, WhatDoesNotHoldTogether) {
  auto reply = parse_make_credential_reply(GetParam().reply);
  ASSERT_FALSE(reply.ok());
  EXPECT_NE(reply.error().find(GetParam().reason), std::string::npos) << reply.error();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MakeCredentialReplyRefuses,
    ::testing::Values(
        SpoiledCase{"no_attested_credential", spoiled([](ReplyPieces& p) {
                      p.flags = "01";
                      p.aaguid = p.credential_id = p.cose_key = p.extensions = "";
                    }), "lacks the attested credential"},
        SpoiledCase{"credential_id_longer_than_what_is_left",
                    spoiled([](ReplyPieces& p) { p.credential_id = "0100" + p.credential_id.substr(4); }), "credential id is cut short"},
        SpoiledCase{"cut_in_the_aaguid", spoiled([](ReplyPieces& p) {
                      p.aaguid = "aaaa";
                      p.credential_id = p.cose_key = p.extensions = "";
                    }), "attested credential is cut short"},
        SpoiledCase{"shorter_than_the_fixed_part", spoiled([](ReplyPieces& p) {
                      p.sign_count = "00";
                      p.aaguid = p.credential_id = p.cose_key = p.extensions = "";
                    }), "shorter than 37 bytes"},
        SpoiledCase{"public_key_not_a_map", spoiled([](ReplyPieces& p) { p.cose_key = "4101"; }), "public key is not a map"},
        SpoiledCase{"public_key_cut_short", spoiled([](ReplyPieces& p) {
                      p.cose_key.resize(p.cose_key.size() - 2);
                      p.flags = "45";
                      p.extensions = "";
                    }), "public key is not CBOR"},
        SpoiledCase{"extensions_not_a_map", spoiled([](ReplyPieces& p) { p.extensions = "f5"; }), "extensions are not a map"},
        SpoiledCase{"bytes_after_the_extensions", spoiled([](ReplyPieces& p) { p.tail = "00"; }), "trailing bytes"},
        SpoiledCase{"bytes_after_the_key_without_extensions", spoiled([](ReplyPieces& p) {
                      p.flags = "45";
                      p.extensions = "00";
                    }), "bytes follow what the flags announce"},
        SpoiledCase{"not_a_map", hex("8101"), "reply is not a map"},
        SpoiledCase{"no_fmt", hex("a1" "02" "4100"), "lacks fmt"},
        SpoiledCase{"auth_data_not_bytes", hex("a3" "01" "6178" "02" "6178" "03" "a0"), "lacks authData"},
        SpoiledCase{"att_stmt_not_a_map", hex("a3" "01" "6178" "02" "4100" "03" "80"), "lacks attStmt"},
        SpoiledCase{"not_cbor", hex("a3" "01"), "reply is not CBOR"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvd::ctap2
