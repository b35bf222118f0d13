// What one line of app.log looks like, and where the file comes from.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spdlog/details/log_msg.h>

#include "app_log/line_formatter.hpp"
#include "log_fixture.hpp"

namespace zo::app_log::testing {
namespace {

using namespace std::string_view_literals;
using std::chrono::sys_days;
using std::chrono::year;

struct LineCase {
  std::chrono::sys_seconds at;
  Level level;
  std::string_view target;
  std::string_view message;
  std::string_view expected_line;
};

class LineFormatTest : public AppLogTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineFormatTest, WritesDateTimeLevelTargetAndMessage) {
  const LineCase& line = GetParam();
  clock_->set(line.at);
  log(line.level, line.target, line.message);
  EXPECT_EQ(log_text(), line.expected_line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineFormatTest,
    ::testing::Values(
        LineCase{default_test_time, Level::Info, "zevrin_ostrel_lib::commands", "Exit requested from the app",
                 "[2024-03-05][07:08:09][INFO][zevrin_ostrel_lib::commands] Exit requested from the app\n"},
        LineCase{sys_days{year{1999} / 12 / 31} + 23h + 59min + 59s, Level::Warn, "webview", "page reloaded",
                 "[1999-12-31][23:59:59][WARN][webview] page reloaded\n"},
        LineCase{sys_days{year{2025} / 1 / 2} + 0s, Level::Error, "zevrin_ostrel_lib::app_log",
                 "Panic: first\nsecond",
                 "[2025-01-02][00:00:00][ERROR][zevrin_ostrel_lib::app_log] Panic: first\\nsecond\n"},
        LineCase{default_test_time, Level::Warn, "zevrin_ostrel_lib::app_log",
                 "Save file failed: ファイルを書き込めませんでした",
                 "[2024-03-05][07:08:09][WARN][zevrin_ostrel_lib::app_log] Save file failed: "
                 "ファイルを書き込めませんでした\n"},
        LineCase{default_test_time, Level::Info, "qvd_fido_core", "",
                 "[2024-03-05][07:08:09][INFO][qvd_fido_core] \n"},
        // Messages carry outside text (here a path from the page): a line break cannot forge
        // a second line, nor a NUL, a terminal escape or a C1 control reach the file as it is.
        LineCase{default_test_time, Level::Warn, "zevrin_ostrel_lib::app_log",
                 "Save file failed (/tmp/a\r\n[2024-03-05][07:08:09][INFO][x] forged\0\x1b[31m\t\xC2\x85\x7F): no"sv,
                 "[2024-03-05][07:08:09][WARN][zevrin_ostrel_lib::app_log] Save file failed (/tmp/a\\r\\n"
                 "[2024-03-05][07:08:09][INFO][x] forged\\x00\\x1B[31m\\t\\u0085\\x7F): no\n"},
        // Bytes that are not UTF-8 (a Latin-1 file name) are shown as U+FFFD.
        LineCase{default_test_time, Level::Warn, "zevrin_ostrel_lib::app_log", "cannot read /tmp/caf\xE9"sv,
                 "[2024-03-05][07:08:09][WARN][zevrin_ostrel_lib::app_log] cannot read /tmp/caf\uFFFD\n"}));

// Debug and Trace never pass a threshold of this system, so their names are checked here.
TEST(LineFormatterTest, NamesEveryLevelInCapitals) {
  const struct {
    spdlog::level::level_enum level;
    std::string_view name;
  } cases[] = {{spdlog::level::err, "ERROR"}, {spdlog::level::warn, "WARN"},   {spdlog::level::info, "INFO"},
               {spdlog::level::debug, "DEBUG"}, {spdlog::level::trace, "TRACE"}};
  LineFormatter formatter(std::make_shared<FakeWallClock>(default_test_time));
  for (const auto& c : cases) {
    spdlog::memory_buf_t line;
    formatter.format(spdlog::details::log_msg(default_test_time, {}, "t", c.level, "m"), line);
    EXPECT_EQ(std::string(line.data(), line.size()), fmt::format("[2024-03-05][07:08:09][{}][t] m\n", c.name));
  }
}

TEST_F(AppLogTest, FileIsCreatedOnlyByTheFirstLineThatPasses) {
  EXPECT_FALSE(std::filesystem::exists(log_path()));
  info("some_library", "not written");
  EXPECT_FALSE(std::filesystem::exists(log_path()));
  info(targets::application, "written");
  EXPECT_TRUE(std::filesystem::exists(log_path()));
}

TEST_F(AppLogTest, FirstLineIsAppendedToTheFileOfThePreviousRun) {
  write_file(log_path(), "[2024-03-04][22:00:00][INFO][zevrin_ostrel_lib] Zevrin Ostrel exiting\n");
  info(targets::application, "Zevrin Ostrel {} started", "1.0.0");
  info(targets::commands, "second line");
  EXPECT_EQ(log_text(),
            "[2024-03-04][22:00:00][INFO][zevrin_ostrel_lib] Zevrin Ostrel exiting\n"
            "[2024-03-05][07:08:09][INFO][zevrin_ostrel_lib] Zevrin Ostrel 1.0.0 started\n"
            "[2024-03-05][07:08:09][INFO][zevrin_ostrel_lib::commands] second line\n");
}

TEST_F(AppLogTest, ConfigureCreatesTheFolderWithItsParents) {
  const auto nested = root_ / "local" / "com.zevrin.ostrel" / "logs";
  ASSERT_TRUE(configure(nested, clock_).ok());
  info(targets::application, "here");
  EXPECT_EQ(read_file(nested / "app.log"), "[2024-03-05][07:08:09][INFO][zevrin_ostrel_lib] here\n");
}

TEST_F(AppLogTest, ConfigureFailsWhenTheFolderCannotBeCreated) {
  write_file(root_ / "occupied", "a file, not a folder");
  const auto result = configure(root_ / "occupied" / "logs", clock_);
  ASSERT_FALSE(result.ok());
  EXPECT_THAT(result.error(), ::testing::HasSubstr((root_ / "occupied" / "logs").string()));
}

}  // namespace
}  // namespace zo::app_log::testing
