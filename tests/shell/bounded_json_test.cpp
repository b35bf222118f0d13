// The page's JSON reader: the DOM nlohmann's own parser builds, the same verdict on texts
// mutated at random, bounded nesting, and a named fault for each kind of refusal.

#include "platform/bounded_json.hpp"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <variant>

namespace zo::platform {
namespace {

using Json = qvd::Json;
using namespace std::string_view_literals;

std::variant<Json, JsonFault> read(std::string_view text) { return read_bounded_json(text, 64); }

TEST(BoundedJson, BuildsTheDomNlohmannBuilds) {
  const std::string_view kTexts[] = {
      "0", "-0", "7", "-7", "1e5", "1E+5", "1e-5", "-1.5e-3", "0.5", "2.5E0", "1e300", "-0.0",
      "9223372036854775807", "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
      "18446744073709551616", "123456789012345678901234567890", "true", "false", "null",
      R"("")", R"("plain")", R"("\"\\\/\b\f\n\r\t")", R"("\u0000\u001f\u00e9\u00E9\u65e5\uFFFF")",
      R"("\ud83d\ude00\uD83D\uDE00\udbff\udfff")", "\"日本語 🔑 \x7F\"", R"("\\u0041")",
      "[]", "{}", "[[]]", R"({"":{}})", R"([1,"a",true,null,{"b":[2.5]}])",
      R"({"z":1,"a":2,"z":3})",  // a repeated member keeps its first place and its last value
      " \t\r\n[ 1 , { \"a\" : [ ] } ] \t\r\n",
  };
  for (const std::string_view text : kTexts) {
    const std::variant<Json, JsonFault> value = read(text);
    ASSERT_TRUE(std::holds_alternative<Json>(value)) << text;
    const Json expected = Json::parse(text);
    EXPECT_EQ(std::get<Json>(value).dump(), expected.dump()) << text;
    EXPECT_EQ(std::get<Json>(value).type(), expected.type()) << text;
  }
}

struct FaultCase {
  std::string_view text;
  JsonFault fault;
};

TEST(BoundedJson, NamesWhatIsWrong) {
  const FaultCase kCases[] = {
      {"", JsonFault::invalid_json},
      {" ", JsonFault::invalid_json},
      {"\xEF\xBB\xBF{}", JsonFault::invalid_json},  // a byte-order mark
      {"{}\0"sv, JsonFault::invalid_json},
      {"[\0]"sv, JsonFault::invalid_json},
      {"\"a\0b\""sv, JsonFault::invalid_json},
      {"\"a\tb\"", JsonFault::invalid_json},
      {R"("a)", JsonFault::invalid_json},
      {R"("a\")", JsonFault::invalid_json},
      {R"("\x41")", JsonFault::invalid_json},
      {R"("\u12")", JsonFault::invalid_json},
      {R"("\u12G4")", JsonFault::invalid_json},
      {R"("\u-123")", JsonFault::invalid_json},
      {R"("\ud800\uZZZZ")", JsonFault::invalid_json},
      {R"("\ud800")", JsonFault::lone_surrogate},
      {R"("\udc00\ud800")", JsonFault::lone_surrogate},
      {R"("\ud800\ud800")", JsonFault::lone_surrogate},
      {R"("\ud800\n")", JsonFault::lone_surrogate},
      {R"({"\uDFFF":1})", JsonFault::lone_surrogate},
      {"01", JsonFault::invalid_json},
      {"-", JsonFault::invalid_json},
      {"+1", JsonFault::invalid_json},
      {".5", JsonFault::invalid_json},
      {"1.", JsonFault::invalid_json},
      {"1e", JsonFault::invalid_json},
      {"1e+", JsonFault::invalid_json},
      {"0x10", JsonFault::invalid_json},
      {"1e400", JsonFault::invalid_json},
      {"-1e400", JsonFault::invalid_json},
      {"tru", JsonFault::invalid_json},
      {"True", JsonFault::invalid_json},
      {"nulls", JsonFault::invalid_json},
      {"NaN", JsonFault::invalid_json},
      {"[", JsonFault::invalid_json},
      {"[1", JsonFault::invalid_json},
      {"[1,]", JsonFault::invalid_json},
      {"[,1]", JsonFault::invalid_json},
      {"[1 2]", JsonFault::invalid_json},
      {"[1}", JsonFault::invalid_json},
      {"{", JsonFault::invalid_json},
      {R"({"a"})", JsonFault::invalid_json},
      {R"({"a" 1})", JsonFault::invalid_json},
      {R"({"a":})", JsonFault::invalid_json},
      {R"({"a":1,})", JsonFault::invalid_json},
      {R"({,"a":1})", JsonFault::invalid_json},
      {"{a:1}", JsonFault::invalid_json},
      {R"({"a":1])", JsonFault::invalid_json},
      {"{} {}", JsonFault::invalid_json},
      {"[] x", JsonFault::invalid_json},
  };
  for (const FaultCase& c : kCases) {
    const std::variant<Json, JsonFault> value = read(c.text);
    ASSERT_TRUE(std::holds_alternative<JsonFault>(value)) << c.text;
    EXPECT_EQ(std::get<JsonFault>(value), c.fault) << c.text;
  }
}

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(BoundedJson, BoundsTheNesting) {
  EXPECT_TRUE(std::holds_alternative<Json>(read_bounded_json(nested(3), 3)));
  EXPECT_TRUE(std::holds_alternative<Json>(read_bounded_json(R"({"a":{"b":[]}})", 3)));
  for (const std::string& text : {nested(4), std::string(R"({"a":{"b":[{}]}})"), std::string(1'000'000, '[')}) {
    const std::variant<Json, JsonFault> value = read_bounded_json(text, 3);
    ASSERT_TRUE(std::holds_alternative<JsonFault>(value)) << text.substr(0, 20);
    EXPECT_EQ(std::get<JsonFault>(value), JsonFault::too_deep);
  }
}

// The only texts nlohmann takes and this reader refuses: numbers too small for a double,
// which nlohmann reads as zero (strtod's underflow).
bool underflows(const std::string& text) {
  static const std::regex tiny_exponent("[eE]-0*[0-9]{3}");
  return std::regex_search(text, tiny_exponent);
}

TEST(BoundedJson, AgreesWithNlohmannOnMutatedTexts) {
  const std::string kSeeds[] = {
      R"({"cmd":"set_pin","args":{"pin":"1234","list":[1,-2.5e-3,true,false,null],"o":{}}})",
      R"(["\u00e9\ud83d\ude00\\\"\/\b\f\n\r\t",0,-0,12.5E+2,[[{"":[]}]]])",
  };
  constexpr std::string_view kAlphabet = "{}[]\",:\\/u0123456789abcdefABCDEF.eE+- \t\nntrl";
  std::mt19937 random(20260101);
  for (int round = 0; round < 30'000; ++round) {
    std::string text = kSeeds[round % std::size(kSeeds)];
    const int mutations = 1 + static_cast<int>(random() % 3);
    for (int m = 0; m < mutations && !text.empty(); ++m) {
      const std::size_t at = random() % text.size();
      const char replacement = kAlphabet[random() % kAlphabet.size()];
      switch (random() % 3) {
        case 0: text[at] = replacement; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), replacement); break;
        default: text.erase(at, 1); break;
      }
    }
    const bool nlohmann_accepts = Json::accept(text);
    const std::variant<Json, JsonFault> value = read(text);
    if (nlohmann_accepts && !underflows(text)) {
      ASSERT_TRUE(std::holds_alternative<Json>(value)) << text;
      EXPECT_EQ(std::get<Json>(value).dump(), Json::parse(text).dump()) << text;
    } else if (!nlohmann_accepts) {
      EXPECT_TRUE(std::holds_alternative<JsonFault>(value)) << text;
    }
  }
}

}  // namespace
}  // namespace zo::platform
