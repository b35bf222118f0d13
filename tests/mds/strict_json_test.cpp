// The strict JSON reading layer: what the parse refuses and where it says the problem lies,
// how repeated members are told apart from map keys, and the record reader's member rules.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvd/json.hpp"
#include "support/strict_json.hpp"

namespace {

using zo::strict_json::Pointer;
using Doc = zo::strict_json::Document<nlohmann::json>;
using OrderedDoc = zo::strict_json::Document<qvd::Json>;
using Record = zo::strict_json::RecordReader<nlohmann::json>;

struct ParseCase {
  std::string name;
  std::string text;
  std::string error;  // empty: the text parses
};

class StrictJsonParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrictJsonParse, RefusesWithPositionOrAccepts) {
  const ParseCase& c = GetParam();
  const auto doc = Doc::parse(c.text);
  const auto ordered = OrderedDoc::parse(c.text);
  if (c.error.empty()) {
    EXPECT_TRUE(doc.ok()) << doc.error();
    EXPECT_TRUE(ordered.ok()) << ordered.error();
    return;
  }
  ASSERT_FALSE(doc.ok());
  EXPECT_EQ(doc.error(), c.error);
  ASSERT_FALSE(ordered.ok());
  EXPECT_EQ(ordered.error(), c.error);
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictJsonParse,
    ::testing::Values(
        ParseCase{"Object", R"({"a":1,"b":[true,null,"x"]})", ""},
        ParseCase{"TrailingWhiteSpace", "{\"a\":1} \t\r\n", ""},
        ParseCase{"ByteOrderMark", "\xEF\xBB\xBF{\"a\":1}", "unexpected byte-order mark at line 1 column 1"},
        ParseCase{"TextAfterValue", "{\"a\":1}\nx",
                  "syntax error while parsing value - invalid literal; last read: '1}<U+000A>x'; expected end of input at "
                  "line 2 column 1"},
        ParseCase{"SecondValue", "{} {}",
                  "syntax error while parsing value - unexpected '{'; expected end of input at line 1 column 4"},
        ParseCase{"FormFeedAfterValue", "{}\f",
                  "syntax error while parsing value - invalid literal; last read: '{}<U+000C>'; expected end of input at "
                  "line 1 column 3"},
        ParseCase{"Empty", "",
                  "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 "
                  "column 0"},
        ParseCase{"InvalidUtf8InString", "{\"a\":\"\xC3\x28\"}",
                  "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\uFFFD(' at "
                  "line 1 column 8"},
        ParseCase{"LongTokenQuotedShort", "[\"" + std::string(300, 'a') + "\x01\"]",
                  "syntax error while parsing value - invalid string: control character U+0001 (SOH) must be escaped "
                  "to \\u0001; last read: '\"" + std::string(199, 'a') + "…' at line 1 column 303"},
        ParseCase{"MissingColonOnSecondLine", "{\n  \"a\" 1}",
                  "syntax error while parsing object separator - unexpected number literal; expected ':' at line 2 "
                  "column 7"},
        ParseCase{"DeepestAllowed", nested(zo::strict_json::kMaxDepth), ""},
        ParseCase{"TooDeep", nested(zo::strict_json::kMaxDepth + 1),
                  "recursion limit exceeded at line 1 column 129"}),
    [](const auto& info) { return info.param.name; });

TEST(StrictJson, RepeatedMembersAreNotedWithTheirObjectAndTheLastValueKept) {
  const std::string text = R"({"a":1,"m":{"k":1,"k":2},"l":[{"x":1},{"x":2,"x":3}],"a":4})";
  const auto doc = Doc::parse(text);
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(doc->root()["m"]["k"], 2);
  EXPECT_EQ(doc->root()["l"][1]["x"], 3);
  EXPECT_EQ(doc->root()["a"], 4);
  std::vector<std::string> seen;
  for (const auto& repeated : doc->repeated()) seen.push_back(repeated.object.to_string() + "|" + repeated.name);
  EXPECT_EQ(seen, (std::vector<std::string>{"/m|k", "/l/1|x", "|a"}));
}

TEST(StrictJson, OrderedDocumentKeepsTextOrderAndTheLaterValue) {
  const std::string text = R"({"z":1,"a":2,"z":3})";
  const auto doc = OrderedDoc::parse(text);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc->root().dump(), R"({"z":3,"a":2})");
  ASSERT_EQ(doc->repeated().size(), 1u);
}

TEST(StrictJson, RecordRefusesARepeatedKnownMemberAtItsSecondOccurrence) {
  const std::string text = "{\n  \"name\": \"a\",\n  \"name\": \"b\"\n}";
  const auto doc = Doc::parse(text);
  ASSERT_TRUE(doc.ok());
  const auto record = Record::open(*doc, doc->root(), Pointer(), "struct R", {"name"});
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error(), "duplicate field `name` at line 3 column 8");
}

TEST(StrictJson, RecordSkipsARepeatedUnknownMember) {
  const std::string text = R"({"name":"a","other":1,"other":{"deep":[1,2]}})";
  const auto doc = Doc::parse(text);
  ASSERT_TRUE(doc.ok());
  const auto record = Record::open(*doc, doc->root(), Pointer(), "struct R", {"name"});
  ASSERT_TRUE(record.ok()) << record.error();
  EXPECT_EQ(*record->text("name"), "a");
}

TEST(StrictJson, ARepeatInAnotherObjectDoesNotConcernTheRecord) {
  const std::string text = R"({"inner":{"name":1,"name":2},"name":"x"})";
  const auto doc = Doc::parse(text);
  ASSERT_TRUE(doc.ok());
  EXPECT_TRUE(Record::open(*doc, doc->root(), Pointer(), "struct R", {"name", "inner"}).ok());
  const auto inner = Record::open(*doc, doc->root()["inner"], Pointer("/inner"), "struct Inner", {"name"});
  ASSERT_FALSE(inner.ok());
  EXPECT_EQ(inner.error(), "duplicate field `name` at line 1 column 25");
}

struct MemberCase {
  std::string name;
  std::string text;
  std::string error;  // empty: read
};

// Reads the record {"n": unsigned, "t": text, "o": optional text, "d": text defaulting to "-"}.
std::string read_record(const std::string& text) {
  const auto doc = Doc::parse(text);
  if (!doc) return doc.error();
  const auto record = Record::open(*doc, doc->root(), Pointer(), "struct R", {"n", "t", "o", "d", "u"});
  if (!record) return record.error();
  const auto n = record->unsigned_integer("n");
  if (!n) return n.error();
  const auto t = record->text("t");
  if (!t) return t.error();
  const auto o = record->optional_text("o");
  if (!o) return o.error();
  const auto d = record->text_or("d", "-");
  if (!d) return d.error();
  const auto u = record->optional_unsigned_integer("u", 4294967295u);
  if (!u) return u.error();
  return "";
}

class StrictJsonMembers : public ::testing::TestWithParam<MemberCase> {};

TEST_P(StrictJsonMembers, FollowTheMemberRules) { EXPECT_EQ(read_record(GetParam().text), GetParam().error); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictJsonMembers,
    ::testing::Values(
        MemberCase{"AllGiven", R"({"n":18446744073709551615,"t":"x","o":"y","d":"z","u":4294967295})", ""},
        MemberCase{"OptionalsMissingOrNull", R"({"n":0,"t":"x","o":null,"u":null})", ""},
        MemberCase{"NotAnObject", R"([1])", "invalid type: array, expected struct R at line 1 column 3"},
        MemberCase{"MissingRequired", "{\"t\":\"x\"\n}", "missing field `n` at line 2 column 1"},
        MemberCase{"Fraction", R"({"n":12.0,"t":"x"})",
                   "invalid type: floating-point number, expected an integer from 0 to 18446744073709551615 at line 1 "
                   "column 9"},
        MemberCase{"Negative", R"({"n":-1,"t":"x"})",
                   "invalid value: integer out of range, expected an integer from 0 to 18446744073709551615 at line 1 "
                   "column 7"},
        MemberCase{"BeyondUnsigned64", R"({"n":18446744073709551616,"t":"x"})",
                   "invalid type: floating-point number, expected an integer from 0 to 18446744073709551615 at line 1 "
                   "column 25"},
        MemberCase{"BeyondUnsigned32", R"({"n":1,"t":"x","u":4294967296})",
                   "invalid value: integer out of range, expected an integer from 0 to 4294967295 at line 1 column 29"},
        MemberCase{"NullForRequiredText", R"({"n":1,"t":null})",
                   "invalid type: null, expected a string at line 1 column 15"},
        MemberCase{"NullForDefaultedText", R"({"n":1,"t":"x","d":null})",
                   "invalid type: null, expected a string at line 1 column 23"},
        MemberCase{"NumberForOptionalText", R"({"n":1,"t":"x","o":5})",
                   "invalid type: integer, expected a string or null at line 1 column 20"},
        MemberCase{"NameCaseMatters", R"({"N":1,"n":2,"T":"a","t":"x"})", ""}),
    [](const auto& info) { return info.param.name; });

TEST(StrictJson, FailurePositionsFollowThePathIntoArraysAndEscapedNames) {
  const std::string text = "{\"a/b\":[{\"v\":1},\n{\"v\":\"two\"}]}";
  const auto doc = Doc::parse(text);
  ASSERT_TRUE(doc.ok());
  const auto element = Record::open(*doc, doc->root()["a/b"][1], Pointer("/a~1b/1"), "struct E", {"v"});
  ASSERT_TRUE(element.ok());
  EXPECT_EQ(element->unsigned_integer("v").error(),
            "invalid type: string, expected an integer from 0 to 18446744073709551615 at line 2 column 10");
}

}  // namespace
