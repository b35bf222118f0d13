#pragma once
// The pool that runs everything that may block: command bodies, the monitor's polls, every
// exchange with a key. It grows as needed: a job that finds no idle thread gets a new one, so
// a cancel request always runs while long operations wait for a touch. Threads that stay idle
// for a while end.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "qvd/result.hpp"

namespace zo {

class BlockingPool {
 public:
  using Job = std::function<void()>;

  explicit BlockingPool(std::chrono::milliseconds idle_timeout = std::chrono::seconds(10));
  // Refuses further jobs, lets the queued and running ones finish and waits for them.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues the job (which must not throw) and wakes an idle thread or starts one. Fails when the pool is closing, or
  // when no thread can be started and none is left to take the job later.
  qvd::Result<void> submit(Job job);

  // Threads alive now, busy or idle.
  std::size_t thread_count() const;

 private:
  struct State;
  static void work(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

}  // namespace zo
