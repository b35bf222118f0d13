/*
 * Checks both directions of the command bridge: parse_command_message turns JSON text into a
 * command name and an argument object, or into an error, and reply_envelope_text turns a
 * ReplyOutcome into the text of a reply. Refused texts sit in one table, run through a single
 * parameterized test that compares the whole error; accepted texts are checked for their contents,
 * partly against nlohmann's own parser. Small helpers build the message texts, including ones that
 * lie exactly on a limit or one step past it. The tests share constants alone, so they can run in
 * any order.
 */
#include "platform/bridge_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/made_when_run.hpp"

namespace zo::platform {
namespace {

using pipeline::ReplyOutcome;

using Json = nlohmann::ordered_json;

TEST(BridgeMessage, ReadsTheCommandNameAndArguments) {
  const qvd::Result<CommandMessage> message =
      parse_command_message(R"({"cmd":"list_passkeys","args":{"pin":"1234","nested":{"b":1,"a":[1,2]}}})");
  ASSERT_TRUE(message.ok()) << message.error();
  EXPECT_EQ(message->name, "list_passkeys");
  EXPECT_EQ(message->args.dump(), R"({"pin":"1234","nested":{"b":1,"a":[1,2]}})");  // order kept
}

// Absent and null count as the same thing here, while an array, a text or a number under `args` is
// refused in the table below.
TEST(BridgeMessage, MissingOrNullArgumentsBecomeAnEmptyObject) {
  for (const std::string_view text : {R"({"cmd":"get_ledger"})", R"({"cmd":"get_ledger","args":null})"}) {
    const qvd::Result<CommandMessage> message = parse_command_message(text);
    ASSERT_TRUE(message.ok()) << text;
    EXPECT_EQ(message->args, Json::object()) << text;
  }
}

// Repeats the opening text, then the closing text, with nothing between: "[" and "]" at 3 levels
// give [[[]]]. With {"a": as the opening, the innermost member has no value, so that text is not
// valid JSON and earns the depth error only if depth is checked while reading inwards.
std::string nested(std::string_view open, std::size_t levels, std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += open;
  for (std::size_t i = 0; i < levels; ++i) text += close;
  return text;
}

// A message whose arguments hold `value` under "a": the message object and the arguments take
// two levels of nesting.
std::string with_argument(std::string_view value) {
  return R"({"cmd":"lookup_mds","args":{"a":)" + std::string(value) + "}}";
}

// Builds a valid message of exactly `bytes` bytes by padding its one string. The frame with an
// empty string takes 36 bytes, so of_size(100) holds 64 times 'x'. A size below 36 would wrap the
// unsigned subtraction and ask for an impossibly long string.
std::string of_size(std::size_t bytes) {
  const std::string frame = with_argument(R"("")");
  return with_argument('"' + std::string(bytes - frame.size(), 'x') + '"');
}

// The name becomes part of the test's name, so it must be unique in the table and hold nothing but
// letters, digits and underscores. The text may be given as a finished string or as a function
// that builds it; the test asks for it with text().
struct RefusalCase {
  std::string name;
  testing_support::MadeWhenRun text;
  std::string error;
};

class BridgeMessageRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BridgeMessageRefusal, NamesTheReason) {
  const qvd::Result<CommandMessage> message = parse_command_message(GetParam().text());
  ASSERT_FALSE(message.ok());
  EXPECT_EQ(message.error(), GetParam().error);
}

// These are whole error texts with the limits written out, so a changed limit or wording has to be
// changed here as well.
const std::string kTooLarge = "invalid command message: larger than 48 MiB";
const std::string kInvalidUtf8 = "invalid command message: not valid UTF-8";
const std::string kLoneSurrogate = "invalid command message: lone surrogate (half of a UTF-16 pair) in the text";
const std::string kInvalidJson = "invalid command message: not valid JSON";
const std::string kTooDeep = "invalid command message: nested deeper than 64 levels";
const std::string kNotAnObject = "invalid command message: expected an object";
const std::string kNoName = "invalid command message: `cmd` must be a non-empty string";
const std::string kBadArguments = "invalid command message: `args` must be an object";

INSTANTIATE_TEST_SUITE_P(
    Messages, BridgeMessageRefusal,
    ::testing::Values(
        RefusalCase{"OneByteOverTheLimit", [] { return of_size(kMaxCommandMessageBytes + 1); }, kTooLarge},
        RefusalCase{"SixtyMegabytesOfBlanks", [] { return std::string(60'000'000, ' '); }, kTooLarge},
        // 200 KB that once overflowed the main thread's stack.
        RefusalCase{"HundredThousandArrays", [] { return with_argument(nested("[", 100'000, "]")); }, kTooDeep},
        RefusalCase{"HundredThousandObjects", [] { return with_argument(nested(R"({"a":)", 100'000, "}")); },
                    kTooDeep},
        RefusalCase{"NeverClosed", [] { return std::string(100'000, '['); }, kTooDeep},
        RefusalCase{"SixtyFiveLevels", with_argument(nested("[", 63, "]")), kTooDeep},
        RefusalCase{"Empty", "", kInvalidJson},
        RefusalCase{"NotJson", "not json", kInvalidJson},
        RefusalCase{"CutShort", R"({"cmd":"get_ledger")", kInvalidJson},
        RefusalCase{"TextAfterTheObject", R"({"cmd":"get_ledger"} {})", kInvalidJson},
        RefusalCase{"TrailingComma", R"({"cmd":"get_ledger",})", kInvalidJson},
        RefusalCase{"SingleQuotes", "{'cmd':'get_ledger'}", kInvalidJson},
        RefusalCase{"NulAfterTheObject", std::string(R"({"cmd":"get_ledger"})") + '\0' + "junk", kInvalidJson},
        RefusalCase{"NulInAString", std::string(R"({"cmd":"get_ledger)") + '\0' + R"("})", kInvalidJson},
        RefusalCase{"NumberBeyondDoubles", with_argument("1e400"), kInvalidJson},
        RefusalCase{"LineBreakInAString", "{\"cmd\":\"get\nledger\"}", kInvalidJson},
        RefusalCase{"EscapedBackslashBeforeU", with_argument(R"("\\ud800")") + "x", kInvalidJson},
        RefusalCase{"ByteFF", "{\"cmd\":\"\xFF\"}", kInvalidUtf8},
        RefusalCase{"OverlongSlash", "{\"cmd\":\"\xC0\xAF\"}", kInvalidUtf8},
        RefusalCase{"EncodedSurrogate", "{\"cmd\":\"\xED\xA0\x80\"}", kInvalidUtf8},
        RefusalCase{"SequenceCutShort", "{\"cmd\":\"\xE3\x81\"}", kInvalidUtf8},
        RefusalCase{"InvalidUtf8OutsideStrings", "{\"cmd\":\"x\"}\xFF", kInvalidUtf8},
        RefusalCase{"HighSurrogateAlone", with_argument(R"("\ud800")"), kLoneSurrogate},
        RefusalCase{"LowSurrogateAlone", with_argument(R"("\uDC00")"), kLoneSurrogate},
        RefusalCase{"HighSurrogateThenLetter", with_argument(R"("\ud83dx")"), kLoneSurrogate},
        RefusalCase{"HighSurrogateThenEscapedLetter", with_argument(R"("\ud83d\u0041")"), kLoneSurrogate},
        RefusalCase{"PairTheWrongWayRound", with_argument(R"("\ude00\ud83d")"), kLoneSurrogate},
        RefusalCase{"StringNeverClosed", R"({"cmd":"\ud800)", kInvalidJson},
        RefusalCase{"LoneSurrogateInAName", R"({"cmd":"x","\udfff":1})", kLoneSurrogate},
        RefusalCase{"Number", "42", kNotAnObject},
        RefusalCase{"Text", R"("list_passkeys")", kNotAnObject},
        RefusalCase{"Array", "[]", kNotAnObject},
        RefusalCase{"Null", "null", kNotAnObject},
        RefusalCase{"NoName", "{}", kNoName},
        RefusalCase{"EmptyName", R"({"cmd":""})", kNoName},
        RefusalCase{"NumberName", R"({"cmd":42})", kNoName},
        RefusalCase{"NullName", R"({"cmd":null})", kNoName},
        RefusalCase{"OtherMemberName", R"({"command":"list_passkeys"})", kNoName},
        RefusalCase{"ArgumentsArray", R"({"cmd":"x","args":[]})", kBadArguments},
        RefusalCase{"ArgumentsText", R"({"cmd":"x","args":"pin"})", kBadArguments},
        RefusalCase{"ArgumentsNumber", R"({"cmd":"x","args":1})", kBadArguments}),
    [](const auto& info) { return info.param.name; });

TEST(BridgeMessage, TakesWhatLiesWithinTheLimits) {
  // The accepted neighbours of the refusal rows: the exact size limit, the deepest nesting, a
  // proper surrogate pair with hex digits in either case, and an escaped backslash before ud800.
  const std::string kAccepted[] = {
      of_size(kMaxCommandMessageBytes),
      with_argument(nested("[", 62, "]")),  // 64 levels
      with_argument(R"("\ud83d\ude00 \\ud800")"),
      with_argument(R"("\uD83D\uDE00")"),
  };
  for (const std::string& text : kAccepted) {
    const qvd::Result<CommandMessage> message = parse_command_message(text);
    // The first text is as large as a message may be, so a failure prints no more than its first
    // 100 bytes.
    EXPECT_TRUE(message.ok()) << text.substr(0, 100) << ": " << message.error();
  }
}

TEST(BridgeMessage, DecodesEscapedPairsAndKeepsEscapedBackslashes) {
  const qvd::Result<CommandMessage> message = parse_command_message(with_argument(R"("\ud83d\ude00 \\ud800")"));
  ASSERT_TRUE(message.ok()) << message.error();
  // The pair d83d, de00 combines to 0x10000 + (0x3d << 10) + 0x200 = U+1F600, which is F0 9F 98 80
  // in UTF-8. The doubled backslash becomes one, and ud800 stays as five letters.
  EXPECT_EQ(message->args["a"], "\xF0\x9F\x98\x80 \\ud800");
}

// The bounded reader builds the same DOM as nlohmann's own parser, member order included.
TEST(BridgeMessage, ReadsValuesAsNlohmannDoes) {
  // The numbers sit at the edges of the 64-bit types: 18446744073709551615 still fits an unsigned
  // integer, and the same number plus one has to be held as a double.
  const std::string kArguments[] = {
      R"([1,-2,18446744073709551615,-9223372036854775808,18446744073709551616,2.5,1e300,-0.0,1E-2])",
      R"([true,false,null,"t",{},[],[[]],{"":{}}])",
      R"({"z":1,"a":{"b":[{"c":null}]},"z":0})",  // repeated: first place, last value
      R"("\"\\\/\b\f\n\r\t\u0000\u00e9\u65E5")",
      R"( { "spaced" : [ 1 , 2 ] } )",
      "\"日本語 🔑\"",
  };
  for (const std::string& arguments : kArguments) {
    const std::string text = with_argument(arguments);
    const qvd::Result<CommandMessage> message = parse_command_message(text);
    ASSERT_TRUE(message.ok()) << text << ": " << message.error();
    const Json expected = Json::parse(text)["args"];
    // The dumped text is compared as well as the value, because nlohmann's equality treats 1 and
    // 1.0, or 0.0 and -0.0, as equal while their texts differ.
    EXPECT_EQ(message->args.dump(), expected.dump()) << text;
    EXPECT_EQ(message->args, expected) << text;
  }
}

struct EnvelopeCase {
  ReplyOutcome outcome;
  std::string_view text;
};

TEST(BridgeMessage, WrapsEveryAnswerInOneEnvelope) {
  // The fourth row sets `written`, which is JSON text already: it goes into the envelope as it
  // stands, as an array and not as a quoted string.
  const EnvelopeCase kCases[] = {
      {{.ok = true, .value = nullptr, .error = {}}, R"({"ok":true,"value":null})"},
      {{.ok = true, .value = "Zevrin Ostrel", .error = {}}, R"({"ok":true,"value":"Zevrin Ostrel"})"},
      {{.ok = true, .value = Json{{"z", 1}, {"a", Json::array({true, 2.5})}}, .error = {}},
       R"({"ok":true,"value":{"z":1,"a":[true,2.5]}})"},
      {{.ok = true, .value = {}, .error = {}, .written = R"([{"id":"a"}])"}, R"({"ok":true,"value":[{"id":"a"}]})"},
      {{.ok = false, .value = {}, .error = "PIN_INVALID: PINが正しくありません"},
       R"({"ok":false,"error":"PIN_INVALID: PINが正しくありません"})"},
  };
  for (const EnvelopeCase& c : kCases) {
    EXPECT_EQ(reply_envelope_text(c.outcome), c.text);
  }
}

// The envelope's frame is written around the value's text; it must read as the JSON writer
// writes the whole envelope, whatever the answer holds.
TEST(BridgeMessage, WritesTheEnvelopeAsTheJsonWriterWritesItWhole) {
  const ReplyOutcome kOutcomes[] = {
      {.ok = true,
       .value = Json::array({1e16, 2.5e-7, 12.0, -0.0, 12345678901234567, UINT64_MAX, INT64_MIN}),
       .error = {}},
      {.ok = true,
       .value = {{"text", "quote \" backslash \\ slash / line\n tab\t \x01 \x7F 経理部 \xF0\x9F\x94\x91"}},
       .error = {}},
      {.ok = true,
       .value = {{"empty", Json::object()}, {"list", Json::array()}, {"deep", {{"a", {{"b", {nullptr}}}}}}},
       .error = {}},
      {.ok = true, .value = Json::array({"not UTF-8 \xFF", Json{{"\xC3", false}}}), .error = {}},
      {.ok = false, .value = {}, .error = "bad \xC3 \"quoted\"\n\x1F 経理部"},
  };
  for (const ReplyOutcome& outcome : kOutcomes) {
    const Json whole =
        outcome.ok ? Json{{"ok", true}, {"value", outcome.value}} : Json{{"ok", false}, {"error", outcome.error}};
    // The arguments ask for no indentation, for non-ASCII text left unescaped, and for invalid
    // UTF-8 to be replaced; the default error handler would throw on the rows with stray bytes. No
    // row sets `written`, which the expected text would not contain.
    EXPECT_EQ(reply_envelope_text(outcome), whole.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

// Each stray byte becomes U+FFFD, written EF BF BD, in values and in error texts alike. A lead
// byte cut off by the end of the text, such as C3, counts too.
TEST(BridgeMessage, ReplacesBytesThatAreNotUtf8InsteadOfFailing) {
  const ReplyOutcome outcome{.ok = true, .value = std::string("key \xFF name"), .error = {}};
  EXPECT_EQ(reply_envelope_text(outcome), "{\"ok\":true,\"value\":\"key \xEF\xBF\xBD name\"}");
  const ReplyOutcome failure{.ok = false, .value = {}, .error = "bad \xC3"};
  EXPECT_EQ(reply_envelope_text(failure), "{\"ok\":false,\"error\":\"bad \xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace zo::platform
