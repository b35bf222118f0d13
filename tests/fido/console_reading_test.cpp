// How the raw console reads what it is given and what comes back: the payload text, the names of
// statuses and CTAPHID errors, and CBOR reply bodies turned into JSON.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "console/cbor_json.hpp"
#include "console/payload_hex.hpp"
#include "console/reply_assembly.hpp"
#include "console/status_names.hpp"
#include "fido/hex_text.hpp"

namespace {

using qvd::Json;

// The result is dereferenced unchecked, so the text in the tables must be valid hexadecimal with
// an even number of digits.
std::vector<std::uint8_t> bytes_of(const std::string& hex) { return *qvd::fido::from_hex(hex); }

TEST(ConsolePayloadText, DropsUnicodeWhiteSpaceAndColonsOnly) {
  EXPECT_EQ(qvd::console::clean_payload_hex("0a:0B\t\r\n\v\f \u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000c"),
            "0a0Bc");
  // Neither a zero-width space nor a full-width colon is either.
  EXPECT_EQ(qvd::console::clean_payload_hex("a\u200b\uff1ab"), "a\u200b\uff1ab");
  // A lone 0xff byte is not valid UTF-8. It must pass through unchanged, and the colon behind it
  // must still be found and dropped.
  EXPECT_EQ(qvd::console::clean_payload_hex("\xff:"), "\xff");
}

struct StatusCase {
  std::uint8_t status;
  const char* text;
};

class ConsoleStatus : public ::testing::TestWithParam<StatusCase> {};

// The whole text is compared, so the two upper-case hexadecimal digits, the name and the
// description in brackets are all fixed here.
TEST_P(ConsoleStatus, IsNamedAndDescribed) {
  EXPECT_EQ(qvd::console::ctap_status_text(GetParam().status), GetParam().text);
}

// Every named status of the console's table, then codes the table leaves to "any other", among
// them statuses that CTAP names but the console does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleStatus,
    ::testing::Values(
        StatusCase{0x00, "0x00 CTAP2_OK (成功)"},
        StatusCase{0x01, "0x01 CTAP1_ERR_INVALID_COMMAND (無効なコマンド)"},
        StatusCase{0x02, "0x02 CTAP1_ERR_INVALID_PARAMETER (無効なパラメータ)"},
        StatusCase{0x03, "0x03 CTAP1_ERR_INVALID_LENGTH (無効なデータ長)"},
        StatusCase{0x04, "0x04 CTAP1_ERR_INVALID_SEQ (無効なシーケンス番号)"},
        StatusCase{0x05, "0x05 CTAP1_ERR_TIMEOUT (タイムアウト)"},
        StatusCase{0x06, "0x06 CTAP1_ERR_CHANNEL_BUSY (チャネルビジー)"},
        StatusCase{0x0A, "0x0A CTAP1_ERR_LOCK_REQUIRED (チャネルロック要求)"},
        StatusCase{0x11, "0x11 CTAP2_ERR_CBOR_UNEXPECTED_TYPE (不正なCBOR型)"},
        StatusCase{0x18, "0x18 CTAP2_ERR_LARGE_BLOB_STORAGE_FULL (ラージブロブ満杯)"},
        StatusCase{0x24, "0x24 CTAP2_ERR_OPERATION_PENDING (処理保留中)"},
        StatusCase{0x26, "0x26 CTAP2_ERR_UNSUPPORTED_ALGORITHM (未対応の暗号アルゴリズム)"},
        StatusCase{0x27, "0x27 CTAP2_ERR_OPERATION_DENIED (操作拒否)"},
        StatusCase{0x28, "0x28 CTAP2_ERR_KEY_STORE_FULL (キーストアが満杯)"},
        StatusCase{0x2B, "0x2B CTAP2_ERR_UNSUPPORTED_OPTION (未対応のオプション)"},
        StatusCase{0x2C, "0x2C CTAP2_ERR_INVALID_OPTION (無効なオプション)"},
        StatusCase{0x2D, "0x2D CTAP2_ERR_KEEPALIVE_CANCEL (キープアライブキャンセル)"},
        StatusCase{0x2E, "0x2E CTAP2_ERR_NO_CREDENTIALS (クレデンシャルなし)"},
        StatusCase{0x2F, "0x2F CTAP2_ERR_USER_ACTION_TIMEOUT (ユーザー操作タイムアウト)"},
        StatusCase{0x31, "0x31 CTAP2_ERR_PIN_INVALID (PIN不正)"},
        StatusCase{0x32, "0x32 CTAP2_ERR_PIN_BLOCKED (PINロック)"},
        StatusCase{0x33, "0x33 CTAP2_ERR_PIN_AUTH_INVALID (PIN認証不正)"},
        StatusCase{0x34, "0x34 CTAP2_ERR_PIN_AUTH_BLOCKED (PIN認証ブロック)"},
        StatusCase{0x35, "0x35 CTAP2_ERR_PIN_NOT_SET (PIN未設定)"},
        StatusCase{0x36, "0x36 CTAP2_ERR_PUAT_REQUIRED (PUATトークン要求)"},
        StatusCase{0x37, "0x37 CTAP2_ERR_PIN_POLICY_VIOLATION (PINポリシー違反)"},
        StatusCase{0x38, "0x38 CTAP2_ERR_PIN_TOKEN_EXPIRED (PINトークン期限切れ)"},
        StatusCase{0x39, "0x39 CTAP2_ERR_REQUEST_TOO_LARGE (リクエスト過大)"},
        StatusCase{0x3A, "0x3A CTAP2_ERR_ACTION_TIMEOUT (アクションタイムアウト)"},
        StatusCase{0x3B, "0x3B CTAP2_ERR_UP_REQUIRED (ユーザー存在確認(タッチ)要求)"},
        StatusCase{0x3C, "0x3C CTAP2_ERR_UV_BLOCKED (生体認証ブロック)"},
        StatusCase{0x3D, "0x3D CTAP2_ERR_INTEGRITY_FAILURE (完全性チェック失敗)"},
        StatusCase{0x3E, "0x3E CTAP2_ERR_INVALID_SUBCOMMAND (無効なサブコマンド)"},
        StatusCase{0x3F, "0x3F CTAP2_ERR_UV_INVALID (生体認証失敗)"},
        StatusCase{0x40, "0x40 CTAP2_ERR_UNAUTHORIZED_PERMISSION (権限不足)"},
        StatusCase{0x7F, "0x7F CTAP2_ERR_OTHER (その他のエラー)"},
        StatusCase{0x07, "0x07 UNKNOWN (不明なステータス)"},
        StatusCase{0x12, "0x12 UNKNOWN (不明なステータス)"},
        StatusCase{0x14, "0x14 UNKNOWN (不明なステータス)"},
        StatusCase{0x15, "0x15 UNKNOWN (不明なステータス)"},
        StatusCase{0x19, "0x19 UNKNOWN (不明なステータス)"},
        StatusCase{0x22, "0x22 UNKNOWN (不明なステータス)"},
        StatusCase{0x30, "0x30 UNKNOWN (不明なステータス)"},
        StatusCase{0x41, "0x41 UNKNOWN (不明なステータス)"},
        StatusCase{0x7E, "0x7E UNKNOWN (不明なステータス)"},
        StatusCase{0x80, "0x80 UNKNOWN (不明なステータス)"},
        StatusCase{0x99, "0x99 UNKNOWN (不明なステータス)"},
        StatusCase{0xFF, "0xFF UNKNOWN (不明なステータス)"}));

// Unlike the CTAP statuses, a code without a name of its own is not called UNKNOWN: 0x0B gets the
// same text as 0x7F, the real "other" code.
TEST(ConsoleCtaphidErrors, AreNamedOrOther) {
  EXPECT_EQ(qvd::console::ctaphid_error_name(0x06), "CTAPHID_ERR_BUSY (デバイスビジー)");
  EXPECT_EQ(qvd::console::ctaphid_error_name(0x0A), "CTAPHID_ERR_LOCK_REQUIRED (ロックが必要)");
  EXPECT_EQ(qvd::console::ctaphid_error_name(0x0B), "CTAPHID_ERR_OTHER (その他のエラー)");
  EXPECT_EQ(qvd::console::ctaphid_error_name(0x7F), "CTAPHID_ERR_OTHER (その他のエラー)");
}

struct CborCase {
  const char* name;
  std::string hex;
  Json expected;
};

class ConsoleCbor : public ::testing::TestWithParam<CborCase> {};
// The table below has no name generator, so its tests are only numbered. GoogleTest finds this
// overload by argument-dependent lookup and prints the case's name beside the number.
void PrintTo(const CborCase& c, std::ostream* out) { *out << c.name; }

TEST_P(ConsoleCbor, BecomesJson) {
  const Json got = qvd::console::decode_console_cbor(bytes_of(GetParam().hex));
  // Comparing the serialized text is stricter than comparing values: the order of members and the
  // way a number is written count too.
  EXPECT_EQ(got.dump(), GetParam().expected.dump());
}

// CBOR stores a negative number as -1 - n. With n = 2^63 - 1 that is INT64_MIN and still a number;
// with n = 2^63 it no longer fits and becomes decimal text. In "labels at every depth", key 1 and
// the nested key 3 get their names, while 0x16 has none and becomes plain "22". "Other keys" shows
// integer, byte string, array and boolean keys turned into text and sorted by its bytes. Null
// stands for NaN, infinity and undefined as well as for an item cut short, so null alone does not
// tell a failed decode.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleCbor,
    ::testing::Values(
        CborCase{"largest unsigned", "1bffffffffffffffff", Json(18446744073709551615ull)},
        CborCase{"smallest int64", "3b7fffffffffffffff", Json(INT64_MIN)},
        CborCase{"below int64", "3b8000000000000000", Json("-9223372036854775809")},
        CborCase{"smallest negative", "3bffffffffffffffff", Json("-18446744073709551616")},
        CborCase{"byte string", "4301ab00", Json("01ab00")},
        CborCase{"half float", "f93e00", Json(1.5)},
        CborCase{"NaN", "f97e00", Json(nullptr)},
        CborCase{"infinity", "fa7f800000", Json(nullptr)},
        CborCase{"undefined", "f7", Json(nullptr)},
        CborCase{"simple value", "f0", Json("simple(16)")},
        CborCase{"tag", "c11a5f5e1000", Json::parse(R"j({"_cborTag":1,"value":1600000000})j")},
        CborCase{"labels at every depth", "a201a10302166161",
                 Json::parse(R"j({"01 (versions)":{"03 (aaguid)":2},"22":"a"})j")},
        CborCase{"other keys", "a500f52018f641000480f4f4f4",
                 Json::parse(R"j({"-1":246,"0":true,"00":4,"[]":false,"false":false})j")},
        CborCase{"key order in bytes", "a2616101614202", Json::parse(R"j({"B":2,"a":1})j")},
        CborCase{"a key twice keeps the later value", "a2616101616102", Json::parse(R"j({"a":2})j")},
        CborCase{"indefinite lengths", "9f01bf616101ffff", Json::parse(R"j([1,{"a":1}])j")},
        CborCase{"bytes after the item", "0102", Json(1)},
        CborCase{"cut short", "a201", Json(nullptr)},
        CborCase{"text cut in a character", "62c341", Json("\uFFFDA")}));

// The limit is tested from both sides, with one nesting level between the input that decodes and
// the one that gives null.
TEST(ConsoleCborDepth, ReadsTwoHundredFiftySixLevelsAndNoMore) {
  std::string deep(2 * 256, '8');  // 256 arrays, each holding the next
  // Setting each odd digit to 1 turns the run of eights into "8181...", and 0x81 is the head of an
  // array with one element.
  for (std::size_t i = 1; i < deep.size(); i += 2) deep[i] = '1';
  // The final 00 is the integer inside the innermost array. Without it the item would be
  // incomplete and would give null for a reason other than depth.
  EXPECT_FALSE(qvd::console::decode_console_cbor(bytes_of(deep + "00")).is_null());
  EXPECT_TRUE(qvd::console::decode_console_cbor(bytes_of("81" + deep + "00")).is_null());
}

// One read as the console's buffer holds it: `bytes` at the front of a cleared 65-byte buffer.
struct Read {
  // Must decode to no more than the 65 bytes of the buffer, since the copy in the test does not
  // check the size.
  std::string hex;
  // Independent of the number of bytes in hex: a 9-byte text with length 64 stands for a packet
  // padded with zeros.
  int length;  // what the read reported
};

struct AssemblyCase {
  const char* name;
  std::vector<Read> reads;
  // Only the step returned for the last read is checked. What the earlier reads did shows in
  // collected and logged.
  qvd::console::ReplyAssembly::Step last_step;
  std::string collected;  // hexadecimal
  // One entry for each packet expected in the trace, in order: its type, a space and its raw
  // bytes. Ignored reads must leave none.
  std::vector<std::string> logged;
};

class ConsoleAssembly : public ::testing::TestWithParam<AssemblyCase> {};
void PrintTo(const AssemblyCase& c, std::ostream* out) { *out << c.name; }

// One assembly takes all the reads of a case, so the state it builds up from packet to packet is
// tested along with each single decision.
TEST_P(ConsoleAssembly, TakesOnlyItsChannelsPacketsInArrivalOrder) {
  const qvd::ctaphid::ChannelId cid{0x10, 0x00, 0x00, 0x01};
  qvd::console::PacketTrace trace;
  qvd::console::ReplyAssembly assembly(cid, trace);
  qvd::console::ReplyAssembly::Taken taken;
  for (const Read& read : GetParam().reads) {
    // A new zeroed buffer for each read, so bytes of a longer earlier read cannot linger behind a
    // shorter one.
    std::array<std::uint8_t, qvd::kHidOutputReportSize> buffer{};
    const auto bytes = bytes_of(read.hex);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    // The whole buffer is handed over. Only the length tells the assembly how much of it was read
    // and whether a report id stands in front.
    taken = assembly.take(buffer, read.length);
  }
  EXPECT_EQ(taken.step, GetParam().last_step);
  EXPECT_EQ(qvd::fido::to_hex(assembly.collected()), GetParam().collected);
  std::vector<std::string> logged;
  for (const qvd::HidPacketDto& packet : trace.take()) logged.push_back(packet.packet_type + " " + packet.raw_hex);
  EXPECT_EQ(logged, GetParam().logged);
}

using Step = qvd::console::ReplyAssembly::Step;

// A first packet is four channel bytes, the command, a two-byte length and the data: 10000001 90
// 0002 aabb. A leading zero is dropped only from a 65-byte read; in a 64-byte read it belongs to
// the channel, which is then 00100000 and not ours. The continuation case declares 0x3c = 60
// bytes: 57 come in the first packet and the 3 of bbccdd complete it, although its sequence number
// is 5 and not 0. After an ERROR packet the data collected before it stays, without the error
// code.
INSTANTIATE_TEST_SUITE_P(
    Reads, ConsoleAssembly,
    ::testing::Values(
        AssemblyCase{"a reply in one packet", {{"10000001900002aabb", 64}}, Step::Finished, "aabb",
                     {"response_init 10000001900002aabb" + std::string(110, '0')}},
        AssemblyCase{"a read with the report id in front", {{"0010000001900001aa", 65}}, Step::Finished, "aa",
                     {"response_init 10000001900001aa" + std::string(112, '0')}},
        AssemblyCase{"a 64-byte read starting with zero is not shifted", {{"0010000001900001aa", 64}}, Step::Ignored,
                     "", {}},
        AssemblyCase{"another channel's packets and keep-alives",
                     {{"2000000290000101", 64}, {"20000002bb000102", 64}, {"200000020001", 64}}, Step::Ignored, "",
                     {}},
        AssemblyCase{"a read too short to hold a packet", {{"100000019000", 6}}, Step::Ignored, "", {}},
        AssemblyCase{"a keep-alive, then the reply",
                     {{"10000001bb000101", 8}, {"10000001830001cc", 8}},
                     Step::Finished,
                     "cc",
                     {"keepalive 10000001bb000101", "response_init 10000001830001cc"}},
        AssemblyCase{"continuation packets in arrival order, whatever their numbers",
                     {{"1000000190003c" + std::string(114, 'a'), 64}, {"1000000105bbccdd", 8}},
                     Step::Finished,
                     std::string(114, 'a') + "bbccdd",
                     {"response_init 1000000190003c" + std::string(114, 'a'), "response_cont 1000000105bbccdd"}},
        AssemblyCase{"an ERROR packet after the reply began",
                     {{"1000000190003c" + std::string(114, 'a'), 64}, {"10000001bf000106", 8}},
                     Step::Error,
                     std::string(114, 'a'),
                     {"response_init 1000000190003c" + std::string(114, 'a'), "error 10000001bf000106"}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in test names, so the spaces,
      // commas, hyphens and apostrophes are replaced. Names of cases must still differ afterwards,
      // as duplicates are refused.
      std::string name = info.param.name;
      for (char& c : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
