// The front end's errors become one line each: level mapped, cut to 2000 characters, line
// breaks shown as " | ", other control characters escaped.

#include <gtest/gtest.h>

#include "app_log/frontend_log.hpp"
#include "log_fixture.hpp"

namespace zo::app_log::testing {
namespace {

struct LevelCase {
  std::string_view level_text;
  std::string_view logged_as;
};

class FrontendLevelTest : public AppLogTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(FrontendLevelTest, MapsTheLevelTextExactly) {
  write_frontend_log(GetParam().level_text, "boom");
  EXPECT_EQ(log_text(),
            fmt::format("[2024-03-05][07:08:09][{}][zevrin_ostrel_lib::app_log] [frontend] boom\n", GetParam().logged_as));
}

INSTANTIATE_TEST_SUITE_P(LevelTexts, FrontendLevelTest,
                         ::testing::Values(LevelCase{"error", "ERROR"}, LevelCase{"warn", "WARN"},
                                           LevelCase{"info", "INFO"}, LevelCase{"WARN", "INFO"},
                                           LevelCase{"warning", "INFO"}, LevelCase{"Error", "INFO"},
                                           LevelCase{"debug", "INFO"}, LevelCase{"", "INFO"}));

std::string repeat(std::string_view piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

struct MessageCase {
  std::string name;
  std::string message;
  std::string logged;
};

class FrontendMessageTest : public AppLogTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(FrontendMessageTest, CutsThenReplacesLineBreaks) {
  write_frontend_log("error", GetParam().message);
  EXPECT_EQ(log_text(), "[2024-03-05][07:08:09][ERROR][zevrin_ostrel_lib::app_log] [frontend] " + GetParam().logged + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FrontendMessageTest,
    ::testing::Values(
        MessageCase{"EveryKindOfLineBreak", "a\r\nb\rc\nd", "a | b | c | d"},
        MessageCase{"LfCrIsTwoBreaks", "a\n\rb", "a |  | b"},
        MessageCase{"ThreeThousandCharacters", std::string(3000, 'x'), std::string(2000, 'x')},
        MessageCase{"ExactlyTwoThousand", std::string(2000, 'x'), std::string(2000, 'x')},
        MessageCase{"BreakAfterTheLastKeptCharacter", std::string(2000, 'x') + "\nmore", std::string(2000, 'x')},
        MessageCase{"CrLfCutInHalf", std::string(1999, 'x') + "\r\nmore", std::string(1999, 'x') + " | "},
        MessageCase{"ReplacementMayPassTheLimit", repeat("\n", 2000) + "tail", repeat(" | ", 2000)},
        // Characters, not bytes: two-, three- and four-byte characters count as one each.
        MessageCase{"TwoByteCharacters", repeat("é", 2001), repeat("é", 2000)},
        MessageCase{"ThreeByteCharacters", std::string(1999, 'x') + "日本語", std::string(1999, 'x') + "日"},
        MessageCase{"FourByteCharacters", repeat("🔑", 2000) + "!", repeat("🔑", 2000)},
        MessageCase{"Empty", "", ""},
        // Line breaks keep their " | "; the other control characters show as escapes.
        MessageCase{"OtherControlCharactersEscaped", std::string("a\0b\x1b[31m\tc\r\nd\x7F", 14),
                    "a\\x00b\\x1B[31m\\tc | d\\x7F"}),
    [](const auto& info) { return info.param.name; });

TEST_F(AppLogTest, FrontendLogWritesNothingWhenLoggingIsOff) {
  set_logging_off();
  write_frontend_log("error", "after uninstall");
  EXPECT_FALSE(std::filesystem::exists(log_path()));
}

TEST(ReplaceLineBreaksTest, ReplacesEachCarriageReturnAndLineFeedOnItsOwn) {
  const struct {
    std::string_view text;
    std::string_view replacement;
    std::string_view expected;
  } cases[] = {
      {"memo\r\nline two", " ", "memo  line two"},
      {"a\nb\rc", " ", "a b c"},
      {"\r\r\n\n", "-", "----"},
      {"no breaks at all", " | ", "no breaks at all"},
      {"", " ", ""},
      {"改行\nあり", " ", "改行 あり"},
  };
  for (const auto& c : cases) EXPECT_EQ(replace_line_breaks(c.text, c.replacement), c.expected) << c.text;
}

}  // namespace
}  // namespace zo::app_log::testing
