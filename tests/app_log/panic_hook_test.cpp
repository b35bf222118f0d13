// A panic line names the place the failure happened, and the hook supplies that place, never the
// failure's text; the panic is then handed to the handler that was there before.

#include <cstdio>
#include <exception>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_log/internal_error.hpp"
#include "app_log/panic_hook.hpp"
#include "log_fixture.hpp"

namespace zo::app_log::testing {
namespace {

constexpr int previous_handler_exit_code = 7;

[[noreturn]] void previous_handler() {
  std::fputs("previous handler ran", stderr);
  std::_Exit(previous_handler_exit_code);
}

template <class Failure>
[[noreturn]] void terminate_while_handling(const Failure& failure) {
  try {
    throw failure;
  } catch (...) {
    std::terminate();
  }
}

// One panic line taken apart: the place it names and the description after it.
struct LoggedPanic {
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
  std::string description;
};

std::vector<LoggedPanic> logged_panics(const std::string& log) {
  static const std::regex kPanicLine(
      R"(\[2024-03-05\]\[07:08:09\]\[ERROR\]\[zevrin_ostrel_lib::app_log\] Panic: (.+):([0-9]+):([0-9]+): (.*)\n)");
  std::vector<LoggedPanic> panics;
  for (std::sregex_iterator match(log.begin(), log.end(), kPanicLine), end; match != end; ++match) {
    panics.push_back({(*match)[1], static_cast<unsigned>(std::stoul((*match)[2])),
                      static_cast<unsigned>(std::stoul((*match)[3])), (*match)[4]});
  }
  return panics;
}

using PanicHookDeathTest = AppLogTest;

TEST_F(PanicHookDeathTest, UncaughtInternalErrorIsLoggedWhereItWasRaisedThenThePreviousHandlerRuns) {
  const InternalError raised("index out of range\nin the ledger");
  ASSERT_EQ(raised.where().line(), __LINE__ - 1);
  ASSERT_STREQ(raised.where().file_name(), __FILE__);
  EXPECT_EXIT(
      {
        std::set_terminate(previous_handler);
        install_panic_hook();
        install_panic_hook();  // a second install must not chain the hook to itself
        terminate_while_handling(raised);
      },
      ::testing::ExitedWithCode(previous_handler_exit_code), "previous handler ran");
  EXPECT_EQ(log_text(), "[2024-03-05][07:08:09][ERROR][zevrin_ostrel_lib::app_log] Panic: " +
                            std::string(__FILE__) + ":" + std::to_string(raised.where().line()) + ":" +
                            std::to_string(raised.where().column()) + ": index out of range\\nin the ledger\n");
}

TEST_F(PanicHookDeathTest, UncaughtForeignExceptionIsPlacedWhereTheHookReceivedIt) {
  EXPECT_EXIT(
      {
        std::set_terminate(previous_handler);
        install_panic_hook();
        terminate_while_handling(std::out_of_range("index out of range"));
      },
      ::testing::ExitedWithCode(previous_handler_exit_code), "previous handler ran");
  const std::vector<LoggedPanic> panics = logged_panics(log_text());
  ASSERT_EQ(panics.size(), 1u) << log_text();
  EXPECT_TRUE(panics[0].file.ends_with("app_log/panic_hook.cpp")) << panics[0].file;
  EXPECT_GT(panics[0].line, 0u);
  EXPECT_GT(panics[0].column, 0u);
  EXPECT_EQ(panics[0].description, "index out of range");
}

TEST_F(PanicHookDeathTest, PanicWhileLoggingIsOffOnlyRunsThePreviousHandler) {
  EXPECT_EXIT(
      {
        std::set_terminate(previous_handler);
        install_panic_hook();
        set_logging_off();
        terminate_while_handling(std::runtime_error("after uninstall"));
      },
      ::testing::ExitedWithCode(previous_handler_exit_code), "previous handler ran");
  EXPECT_FALSE(std::filesystem::exists(log_path()));
}

TEST_F(AppLogTest, LogPanicNamesWhereTheFailureHappened) {
  struct Case {
    const char* situation;
    // Logs one panic "bad record" and tells the place the line must name.
    std::function<SourceLocation()> log_one_panic;
  };
  const std::vector<Case> cases = {
      {"nothing being handled: the caller's place",
       [] { return (log_panic("bad record"), SourceLocation::current()); }},
      {"a foreign exception being handled: the place that caught it",
       [] {
         try {
           throw std::runtime_error("bad record");
         } catch (...) {
           const SourceLocation caught_at = SourceLocation::current();
           log_panic("bad record", caught_at);
           return caught_at;
         }
       }},
      {"an internal error being handled: the place it was raised",
       [] {
         const InternalError raised("bad record");
         try {
           throw raised;
         } catch (...) {
           log_panic("bad record", SourceLocation::current());
         }
         return raised.where();
       }},
  };
  std::vector<SourceLocation> expected;
  for (const Case& one : cases) expected.push_back(one.log_one_panic());

  const std::vector<LoggedPanic> panics = logged_panics(log_text());
  ASSERT_EQ(panics.size(), cases.size()) << log_text();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].situation);
    EXPECT_EQ(panics[i].file, expected[i].file_name());
    EXPECT_EQ(panics[i].line, expected[i].line());
    EXPECT_GT(panics[i].column, 0u);
    EXPECT_EQ(panics[i].description, "bad record");
  }
}

}  // namespace
}  // namespace zo::app_log::testing
