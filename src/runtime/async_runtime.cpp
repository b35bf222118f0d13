#include "runtime/async_runtime.hpp"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include "app_log/panic_hook.hpp"

namespace zo {

struct AsyncRuntime::Workers {
  explicit Workers(std::size_t count) : pool(count) {}
  asio::thread_pool pool;
};

AsyncRuntime::AsyncRuntime(std::size_t workers) : workers_(std::make_unique<Workers>(std::max<std::size_t>(workers, 1))) {}

AsyncRuntime::~AsyncRuntime() {
  // No task may reach the blocking pool once it is going: stop the workers first. Jobs that
  // end later still post their completions; those are dropped with the pool.
  workers_->pool.stop();
  workers_->pool.join();
}

std::size_t AsyncRuntime::default_worker_count() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
}

void AsyncRuntime::spawn(std::function<void()> task) { asio::post(workers_->pool, std::move(task)); }

void AsyncRuntime::after(std::chrono::milliseconds pause, std::function<void()> next) {
  auto timer = std::make_shared<asio::steady_timer>(workers_->pool, pause);
  timer->async_wait([timer, next = std::move(next)](const std::error_code& error) {
    if (!error) next();
  });
}

std::string AsyncRuntime::report_panic() {
  std::string description;
  try {
    throw;
  } catch (const std::exception& failure) {
    description = failure.what();
  } catch (...) {
    description = "the job ended by an exception of an unknown type";
  }
  app_log::log_panic(description);
  return description;
}

}  // namespace zo
