#pragma once
// The async runtime of the back end: a few worker threads that run the command tasks and the
// device monitor's cycles, timers, and the growable blocking pool for everything that may
// block. A task never blocks a worker: it hands blocking work to the pool and continues when
// the job is done.

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/blocking_pool.hpp"

namespace zo {

// How a blocking job ended: its value, or the description of why it did not complete (it threw,
// or no thread could run it).
template <class T>
struct JobOutcome {
  std::optional<T> value;
  std::string failure;  // set when value is empty
};

class AsyncRuntime {
 public:
  explicit AsyncRuntime(std::size_t workers = default_worker_count());
  // Stops the workers (timers not yet due and tasks not yet started are dropped) and waits for
  // the running blocking jobs.
  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  static std::size_t default_worker_count();

  // Runs `task` on a worker thread, later; nothing waits for it.
  void spawn(std::function<void()> task);
  // Runs `next` on a worker thread once `pause` has passed.
  void after(std::chrono::milliseconds pause, std::function<void()> next);

  // Runs `job` on the blocking pool, then `done` with its outcome on a worker thread. A job that
  // throws is a panic: it is logged, and `done` gets its description.
  template <class T>
  void run_blocking(std::function<T()> job, std::function<void(JobOutcome<T>)> done) {
    auto finish = [this, done = std::move(done)](JobOutcome<T> outcome) {
      spawn([done, outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
    };
    const qvd::Result<void> submitted = blocking_.submit([job = std::move(job), finish] {
      JobOutcome<T> outcome;
      try {
        outcome.value.emplace(job());
      } catch (...) {
        outcome.failure = report_panic();
      }
      finish(std::move(outcome));
    });
    if (!submitted) finish(JobOutcome<T>{std::nullopt, submitted.error()});
  }

  BlockingPool& blocking_pool() { return blocking_; }

 private:
  // Describes the exception in flight and logs it as a panic ("Panic: {}").
  static std::string report_panic();

  struct Workers;
  std::unique_ptr<Workers> workers_;  // declared first: jobs post to it until the pool is gone
  BlockingPool blocking_;
};

}  // namespace zo
