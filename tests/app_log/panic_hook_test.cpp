// A panic is logged and then handed to the handler that was there before.

#include <cstdio>
#include <exception>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app_log/panic_hook.hpp"
#include "log_fixture.hpp"

namespace zo::app_log::testing {
namespace {

constexpr int previous_handler_exit_code = 7;

[[noreturn]] void previous_handler() {
  std::fputs("previous handler ran", stderr);
  std::_Exit(previous_handler_exit_code);
}

[[noreturn]] void terminate_while_handling(const std::string& what) {
  try {
    throw std::runtime_error(what);
  } catch (...) {
    std::terminate();
  }
}

using PanicHookDeathTest = AppLogTest;

TEST_F(PanicHookDeathTest, UncaughtExceptionIsLoggedAndThePreviousHandlerRuns) {
  EXPECT_EXIT(
      {
        std::set_terminate(previous_handler);
        install_panic_hook();
        install_panic_hook();  // a second install must not chain the hook to itself
        terminate_while_handling("index out of range\nat ledger.cpp:12:5");
      },
      ::testing::ExitedWithCode(previous_handler_exit_code), "previous handler ran");
  EXPECT_EQ(log_text(),
            "[2024-03-05][07:08:09][ERROR][zevrin_ostrel_lib::app_log] Panic: index out of range\\n"
            "at ledger.cpp:12:5\n");
}

TEST_F(PanicHookDeathTest, PanicWhileLoggingIsOffOnlyRunsThePreviousHandler) {
  EXPECT_EXIT(
      {
        std::set_terminate(previous_handler);
        install_panic_hook();
        set_logging_off();
        terminate_while_handling("after uninstall");
      },
      ::testing::ExitedWithCode(previous_handler_exit_code), "previous handler ran");
  EXPECT_FALSE(std::filesystem::exists(log_path()));
}

TEST_F(AppLogTest, LogPanicWritesTheDescriptionAtError) {
  log_panic("task failed: ledger.cpp:40:7: bad record");
  EXPECT_EQ(log_text(),
            "[2024-03-05][07:08:09][ERROR][zevrin_ostrel_lib::app_log] Panic: task failed: ledger.cpp:40:7: bad record\n");
}

}  // namespace
}  // namespace zo::app_log::testing
