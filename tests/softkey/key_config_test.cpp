// getInfo shapes: the encoding of typed shapes and the keys made from real keys' replies.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "softkey/fixture_entries.hpp"
#include "softkey/fixture_keys.hpp"
#include "softkey/info_encoding.hpp"

namespace softkey {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two digits per byte, so "a4f5" gives a4 and f5. A last unpaired digit is dropped. Writing
// the bound as i + 1 < size keeps an empty string from wrapping around, as size() - 1 would.
Bytes from_hex(const std::string& hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(InfoEncoding, ListsOptionsAsWrittenWithRepetitions) {
  InfoShape info;
  info.versions = {"FIDO_2_0"};
  info.aaguid.fill(0x11);
  info.options = std::vector<std::pair<std::string, bool>>{{"up", true}, {"rk", false}, {"up", false}};
  info.max_msg_size = 1024;
  // {1: ["FIDO_2_0"], 3: h'11'*16, 4: {"up": true, "rk": false, "up": false}, 5: 1024}
  const Bytes expected = from_hex(
      "a4"
      "0181684649444f5f325f30"
      "035011111111111111111111111111111111"
      "04a3627570f562726bf4627570f4"
      "05190400");
  // In the expected bytes, 04 a3 opens a map of three entries although "up" occurs twice, so an
  // encoder that collected the options in a map type would fail here. 62 7570 is the text "up", f5
  // is true, f4 is false, and 19 0400 is 1024.
  EXPECT_EQ(encode_info(info), expected);
  EXPECT_EQ(info.option("up"), true) << "the first of repeated names";
  EXPECT_EQ(info.option("uv"), std::nullopt);
}

TEST(InfoEncoding, PresetsStartWithTheirVersions) {
  for (const auto& preset : preset_info_cases()) {
    const Bytes encoded = encode_info(preset.expected);
    // Stops the test before the two indexed reads below could run past the end.
    ASSERT_GE(encoded.size(), 3u) << preset.name;
    EXPECT_EQ(encoded[1], 0x01) << preset.name;
    // CBOR keeps an array's length in its first byte for up to 23 elements, so two versions give
    // 0x82.
    EXPECT_EQ(encoded[2], 0x80 | preset.expected.versions.size()) << preset.name;
  }
}

// Guards the parameterized tests below, which would check little or nothing if few entries were
// found. Equal counts show that each raw entry also yields a case.
TEST(Fixtures, HaveRawEntriesToTestWith) {
  auto ids = raw_fixture_ids(real_getinfo_file());
  ASSERT_TRUE(ids.ok()) << ids.error();
  EXPECT_GE(ids->size(), 6u);
  auto cases = fixture_info_cases(real_getinfo_file());
  ASSERT_TRUE(cases.ok()) << cases.error();
  EXPECT_EQ(cases->size(), ids->size());
}

class RawFixture : public ::testing::TestWithParam<std::string> {};

// The entry's decoded members, encoded again, give back the bytes the real key sent: the
// members the tests expect are the ones the key really answers with, in the key's order.
TEST_P(RawFixture, DecodedMembersEncodeToTheRawReply) {
  auto config = fixture_key(GetParam());
  ASSERT_TRUE(config.ok()) << config.error();
  auto decoded = fixture_decoded_info(real_getinfo_file(), GetParam());
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(encode_info(*decoded), std::get<RawInfo>(config->info).cbor);
  // The line above checks the encoder against the raw bytes; this one checks the reply produced
  // for the configured key.
  EXPECT_EQ(info_reply_cbor(*config), std::get<RawInfo>(config->info).cbor);
}

TEST_P(RawFixture, CapabilitiesFollowTheVersions) {
  auto config = fixture_key(GetParam());
  auto decoded = fixture_decoded_info(real_getinfo_file(), GetParam());
  // Both results are dereferenced below, so a failed load has to end the test here.
  ASSERT_TRUE(config.ok() && decoded.ok());
  const bool speaks_u2f =
      std::find(decoded->versions.begin(), decoded->versions.end(), "U2F_V2") != decoded->versions.end();
  EXPECT_TRUE(config->has_capability(kCapCbor));
  // In CTAPHID the NMSG flag means that the key does not take U2F messages, hence the negation.
  EXPECT_EQ(config->has_capability(kCapNmsg), !speaks_u2f);
}

// Runs while the test parameters are being set up, before any test body, where a gtest assertion
// has no test to fail.
std::vector<std::string> raw_ids() {
  return fixture_or_stop(raw_fixture_ids(real_getinfo_file()));
}

INSTANTIATE_TEST_SUITE_P(Entries, RawFixture, ::testing::ValuesIn(raw_ids()), [](const auto& info) {
  std::string name = info.param;
  // gtest accepts only letters, digits and underscores in these names and wants them unique, so
  // ids such as "a-b" and "a.b" would clash. The cast is needed because isalnum is undefined for
  // negative char values.
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

// Newer keys send members this model does not know (CTAP 2.2: 0x16 attestationFormats, 0x18 and
// up). Such an entry still makes a case, and its members reach the key's reply as sent.
TEST(Fixtures, MembersTheShapeDoesNotModelAreCarriedThrough) {
  InfoShape shape;
  shape.versions = {"FIDO_2_1"};
  shape.aaguid.fill(0xA5);
  shape.other_members.emplace_back(0x16, qvd::cbor::Value::array({qvd::cbor::Value::text("packed"),
                                                                   qvd::cbor::Value::text("none")}));
  shape.other_members.emplace_back(0x1D, qvd::cbor::Value::integer(-3));
  const Bytes raw = encode_info(shape);
  std::string raw_hex;
  for (const std::uint8_t byte : raw) {
    // High half first, then low half: 0xA5 becomes "a5".
    raw_hex += "0123456789abcdef"[byte >> 4];
    raw_hex += "0123456789abcdef"[byte & 0x0F];
  }

  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("fixtures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "real-getinfo.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read below.
  std::ofstream(file) << R"([{"entryId": "ctap22-like", "versions": ["FIDO_2_1"], "aaguid": ")"
                      << "a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5" << R"(", "rawHex": ")"
                      << raw_hex
                      << R"(", "otherMembers": {"0x16 attestationFormats": ["packed", "none"], "0x1d unknown": -3}}])";

  const auto cases = fixture_info_cases(file);
  // Removed before the assertions, since a failing ASSERT returns at once and would leave the
  // folder behind.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(cases.ok()) << cases.error();
  ASSERT_EQ(cases->size(), 1u);
  // Compares the whole shape, including other_members with their order and the negative integer.
  EXPECT_EQ(cases->front().expected, shape);
  EXPECT_EQ(info_reply_cbor(cases->front().config), raw);
}

TEST(Fixtures, EntriesWithoutARawReplyMakeNoKey) {
  for (const char* id : {"ctap2tool-solo-4.0.0", "no-such-entry"}) {
    auto config = fixture_key(id);
    EXPECT_FALSE(config.ok()) << id;
  }
  // A file that cannot be opened must also come back as a failed result.
  EXPECT_FALSE(KeyConfig::from_fixture("/nonexistent/real-getinfo.json", "python-fido2-test-info").ok());
}

}  // namespace
}  // namespace softkey
