#include "app_log/panic_hook.hpp"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "app_log/app_log.hpp"
#include "app_log/internal_error.hpp"

namespace zo::app_log {
namespace {

std::atomic<std::terminate_handler> previous_handler{nullptr};
std::once_flag hook_installed;

std::string current_exception_description() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "uncaught exception of a type other than std::exception";
  }
}

// Where the failure being handled was raised, when it is one of ours and so knows.
std::optional<SourceLocation> raised_at() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return std::nullopt;
  try {
    std::rethrow_exception(current);
  } catch (const InternalError& failure) {
    return failure.where();
  } catch (...) {
    return std::nullopt;
  }
}

[[noreturn]] void log_and_call_previous_handler() {
  log_panic(current_exception_description());
  if (const std::terminate_handler previous = previous_handler.load()) previous();
  std::abort();
}

}  // namespace

void log_panic(std::string_view description, SourceLocation caught_at) {
  const SourceLocation where = raised_at().value_or(caught_at);
  error(targets::app_log, "Panic: {}:{}:{}: {}", where.file_name(), where.line(), where.column(), description);
}

void install_panic_hook() {
  std::call_once(hook_installed, [] { previous_handler.store(std::set_terminate(log_and_call_previous_handler)); });
}

}  // namespace zo::app_log
