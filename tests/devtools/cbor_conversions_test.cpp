// The converter both ways, through the command bodies' own functions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "devtools/cbor_conversions.hpp"

namespace zo::devtools {
namespace {

// Drives encode_cbor and decode_cbor, which turn JSON text into CBOR written as hex or Base64 and
// back again. Table rows hold an input, an optional format and the exact output; each row becomes
// one test named after its first member. Both functions answer either a value or an error text, so
// every table test settles which one it got before reading it. Answers are compared as whole
// strings, so a change in member order, number form or error wording fails a row.
struct EncodeCase {
  const char* name;
  const char* json;
  // Without a format the answer is hex. The match is case-sensitive: "base64" gives Base64, while
  // "Base64" falls back to hex.
  std::optional<std::string> format;
  const char* expected;
};

class EncodeCbor : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeCbor, WritesTheShortestForms) {
  const auto encoded = encode_cbor(GetParam().json, GetParam().format);
  ASSERT_TRUE(encoded) << encoded.error();
  EXPECT_EQ(*encoded, GetParam().expected);
}

// Members are sorted by the bytes of their names, not by encoded length: "aa" comes before "b"
// although it is longer. A float takes the smallest width that holds it exactly: 1.0 fits half
// (f9), 100000.0 is beyond half's range and takes single (fa), 0.1 needs double (fb). A negative
// integer n is stored as -1 - n, so -500 becomes 499, 0x01f3, after the head byte 39. 2^64 is one
// more than 64 bits hold and turns into a float. Row names become test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodeCbor,
    testing::Values(EncodeCase{"MembersByName", R"({"b":1,"a":2})", std::nullopt, "a2616102616201"},
                    EncodeCase{"LaterNameWins", R"({"a":1,"a":2})", std::nullopt, "a1616102"},
                    EncodeCase{"LongerNameAfterShorterByBytes", R"({"b":1,"aa":2})", std::nullopt, "a262616102616201"},
                    EncodeCase{"OnePointZeroIsHalf", "1.0", std::nullopt, "f93c00"},
                    EncodeCase{"OneIsInteger", "1", std::nullopt, "01"},
                    EncodeCase{"SingleFloat", "100000.0", std::nullopt, "fa47c35000"},
                    EncodeCase{"TenthIsDouble", "0.1", std::nullopt, "fb3fb999999999999a"},
                    EncodeCase{"LargestUnsigned", "18446744073709551615", std::nullopt, "1bffffffffffffffff"},
                    EncodeCase{"TwoToThe64IsFloat", "18446744073709551616", std::nullopt, "fa5f800000"},
                    EncodeCase{"Negative", "-500", std::nullopt, "3901f3"},
                    EncodeCase{"SmallestSigned", "-9223372036854775808", std::nullopt, "3b7fffffffffffffff"},
                    EncodeCase{"Literals", "[null,true,false,\"é\"]", std::nullopt, "84f6f5f462c3a9"},
                    EncodeCase{"Base64", R"({"a":[1]})", "base64", "oWFhgQE="},
                    EncodeCase{"CapitalBase64IsHex", R"({"a":[1]})", "Base64", "a161618101"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeCborFailure, NamesTheJsonReadersPlace) {
  // The place counts from 1. On the second line "tru" fills columns 8 to 10, so the literal breaks
  // at the space in column 11. The middle of the message is left unchecked.
  const auto encoded = encode_cbor("{\n  \"a\": tru }", std::nullopt);
  ASSERT_FALSE(encoded);
  EXPECT_TRUE(encoded.error().starts_with("JSON のパースに失敗しました: Error(\"")) << encoded.error();
  EXPECT_TRUE(encoded.error().ends_with(", line: 2, column: 11)")) << encoded.error();
}

TEST(EncodeCborFailure, RefusesNestingDeeperThan128) {
  // Both sides of the limit are tested: 128 open arrays still encode, one more is refused.
  EXPECT_TRUE(encode_cbor(std::string(128, '[') + std::string(128, ']'), std::nullopt));
  const auto deep = encode_cbor(std::string(129, '[') + std::string(129, ']'), std::nullopt);
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().find("recursion limit exceeded"), std::string::npos) << deep.error();
}

struct DecodeCase {
  const char* name;
  // Spaces and colons between hex digits are dropped before decoding, so "::" counts as empty
  // input and not as malformed hex.
  std::string input;
  // With no format, hex and Base64 are both possible readings. If neither works, the hex failure
  // is reported: "oWFh!" has five characters and answers OddLength.
  std::optional<std::string> format;
  std::string expected;  // the answer's JSON, or the failure text
  bool fails = false;
};

class DecodeCbor : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCbor, AnswersTheValueOrTheFailure) {
  // The second argument is a separate hex input. It stays unset here so that the row's input and
  // format alone decide the answer.
  const auto decoded = decode_cbor(GetParam().input, std::nullopt, GetParam().format);
  if (GetParam().fails) {
    ASSERT_FALSE(decoded) << decoded->dump();
    EXPECT_EQ(decoded.error(), GetParam().expected);
  } else {
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->dump(), GetParam().expected);
  }
}

// depth arrays of one element each around 0: 81 81 … 00
std::string arrays_around_zero(std::size_t depth) {
  std::string hex;
  for (std::size_t i = 0; i < depth; ++i) hex += "81";
  return hex + "00";
}

// Shared by the rows whose data stops early. a201 promises two pairs and ends after the first key;
// the two huge rows declare 2^64 - 1 bytes or elements with one byte behind them, so the decoder
// must fail without reserving the declared size.
const std::string kEof = "CBOR のデコードに失敗しました: Io(Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" })";

// Tag 3 means -1 - n, so c34101 is -2. Bignums that fit 64 bits become numbers after leading zeros
// are dropped; the nine-byte 2^64 stays an object with its tag and hex. Plain integers below the
// signed 64-bit minimum become text. Map keys turn into names and sort as text, so "10" precedes
// "2"; keys that are not integers, text or bytes are spelled by structure, as in Bool(true). When
// two keys give the same name, the later value stays. Bytes after the first complete value are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeCbor,
    testing::Values(
        DecodeCase{"HalfFloat", "f93e00", "hex", "1.5"},
        DecodeCase{"SingleFloat", "fa47c35000", "hex", "100000.0"},
        DecodeCase{"DoubleFloat", "fb3ff8000000000000", "hex", "1.5"},
        DecodeCase{"NaNIsNull", "f97e00", "hex", "null"},
        DecodeCase{"InfinityIsNull", "fb7ff0000000000000", "hex", "null"},
        DecodeCase{"LargestUnsigned", "1bffffffffffffffff", "hex", "18446744073709551615"},
        DecodeCase{"SmallestSigned", "3b7fffffffffffffff", "hex", "-9223372036854775808"},
        DecodeCase{"BelowSignedIsText", "3b8000000000000000", "hex", "\"-9223372036854775809\""},
        DecodeCase{"SmallestCborInteger", "3bffffffffffffffff", "hex", "\"-18446744073709551616\""},
        DecodeCase{"BignumOfOneByte", "c24101", "hex", "1"},
        DecodeCase{"NegativeBignum", "c34101", "hex", "-2"},
        DecodeCase{"BignumWithLeadingZeros", "c24400000005", "hex", "5"},
        DecodeCase{"BignumOfNineBytes", "c249010000000000000000", "hex",
                   R"({"_cborTag":2,"value":"010000000000000000"})"},
        DecodeCase{"NegativeBignumOfNineBytes", "c349010000000000000000", "hex",
                   R"({"_cborTag":3,"value":"010000000000000000"})"},
        DecodeCase{"BignumOfSeventeenBytes", "c25101" + std::string(32, '0'), "hex",
                   R"({"_cborTag":2,"value":"01)" + std::string(32, '0') + "\"}"},
        DecodeCase{"BignumBeyond128Bits", "c25080" + std::string(30, '0'), "hex",
                   "CBOR のデコードに失敗しました: Semantic(None, \"integer too large\")", true},
        DecodeCase{"OtherTag", "c100", "hex", R"({"_cborTag":1,"value":0})"},
        DecodeCase{"ByteString", "43010aff", "hex", "\"010aff\""},
        DecodeCase{"IndefiniteArray", "9f0102ff", "hex", "[1,2]"},
        DecodeCase{"IndefiniteText", "7f6161626262ff", "hex", "\"abb\""},
        DecodeCase{"IndefiniteMap", "bf616101ff", "hex", R"({"a":1})"},
        DecodeCase{"UndefinedIsNull", "f7", "hex", "null"},
        DecodeCase{"UnassignedSimple", "f0", "hex",
                   "CBOR のデコードに失敗しました: Semantic(None, \"unassigned simple value 16\")", true},
        DecodeCase{"KeysAsNames", "a30a01020140f5", "hex", R"({"":true,"10":1,"2":1})"},
        DecodeCase{"OtherKeysStructural", "a3f501f90000028201c10203", "hex",
                   R"json({"Array([Integer(1), Tag(1, Integer(2))])":3,"Bool(true)":1,"Float(0.0)":2})json"},
        DecodeCase{"LaterKeyWins", "a2016161016162", "hex", R"({"1":"b"})"},
        DecodeCase{"TrailingBytesIgnored", "01ff", "hex", "1"},
        DecodeCase{"EndOfInput", "a201", "hex", kEof, true},
        DecodeCase{"HugeDeclaredLength", "5bffffffffffffffff00", "hex", kEof, true},
        DecodeCase{"HugeDeclaredCount", "9bffffffffffffffff00", "hex", kEof, true},
        DecodeCase{"Depth256", arrays_around_zero(256), "hex", std::string(256, '[') + "0" + std::string(256, ']')},
        DecodeCase{"Depth257", arrays_around_zero(257), "hex",
                   "CBOR のデコードに失敗しました: RecursionLimitExceeded", true},
        DecodeCase{"Malformed", "1c", "hex", "CBOR のデコードに失敗しました: Syntax(0)", true},
        DecodeCase{"SpacedHex", "a2 01 01 02 01", "hex", R"({"1":1,"2":1})"},
        DecodeCase{"ColonsAndUpperCase", "A2:01:01:02:01", std::nullopt, R"({"1":1,"2":1})"},
        DecodeCase{"OddHex", "a20", "hex", "16進数文字列の解析に失敗しました: OddLength", true},
        DecodeCase{"BadHexCharacter", "a2zz", "hex",
                   "16進数文字列の解析に失敗しました: InvalidHexCharacter { c: 'z', index: 2 }", true},
        DecodeCase{"OnlyColons", "::", "hex", "入力データが空です", true},
        DecodeCase{"Base64", "oWFhgQE=", "base64", R"({"a":[1]})"},
        DecodeCase{"Base64UrlWithoutPadding", "oWFhgQE", "base64", R"({"a":[1]})"},
        DecodeCase{"GuessedBase64", "oWFhgQE=", std::nullopt, R"({"a":[1]})"},
        DecodeCase{"GuessFailsWithHexText", "oWFh!", std::nullopt,
                   "16進数文字列の解析に失敗しました: OddLength", true},
        DecodeCase{"NotBase64", "!!!!", "base64", "有効な Base64 または Base64URL 文字列ではありません", true},
        DecodeCase{"Blank", " \n ", std::nullopt, "入力データが空です", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeCborInput, AnEmptyInputWinsOverHex) {
  // An empty string still counts as a given input, so the hex "01" beside it is not consulted.
  // Only an absent input lets the hex argument through, which decodes to 1.
  const auto decoded = decode_cbor(std::string(), std::string("01"), std::nullopt);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "入力データが空です");
  EXPECT_EQ(decode_cbor(std::nullopt, std::string("01"), std::nullopt)->dump(), "1");
}

}  // namespace
}  // namespace zo::devtools
