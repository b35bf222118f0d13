#include "runtime/blocking_pool.hpp"

#include <system_error>
#include <thread>

namespace zo {

// Shared with the threads, so that a thread's last steps never touch a destroyed pool.
struct BlockingPool::State {
  explicit State(std::chrono::milliseconds timeout) : idle_timeout(timeout) {}

  const std::chrono::milliseconds idle_timeout;
  mutable std::mutex mutex;
  std::condition_variable work_available;
  std::condition_variable all_ended;
  std::deque<Job> queue;     // guarded by mutex
  std::size_t threads = 0;   // alive; guarded by mutex
  std::size_t idle = 0;      // waiting for a job and not yet woken for one; guarded by mutex
  bool closing = false;      // guarded by mutex
};

BlockingPool::BlockingPool(std::chrono::milliseconds idle_timeout)
    : state_(std::make_shared<State>(idle_timeout)) {}

BlockingPool::~BlockingPool() {
  std::unique_lock lock(state_->mutex);
  state_->closing = true;
  state_->work_available.notify_all();
  state_->all_ended.wait(lock, [&] { return state_->threads == 0; });
}

qvd::Result<void> BlockingPool::submit(Job job) {
  std::unique_lock lock(state_->mutex);
  if (state_->closing) return qvd::fail("the blocking pool is shut down");
  state_->queue.push_back(std::move(job));
  // Every queued job needs a thread of its own: an idle one not yet claimed, or a new one.
  if (state_->idle >= state_->queue.size()) {
    state_->work_available.notify_one();
    return {};
  }
  try {
    std::thread(work, state_).detach();
    ++state_->threads;
  } catch (const std::system_error& failure) {
    if (state_->threads > 0) return {};  // a busy thread takes the job when it is free
    state_->queue.pop_back();
    return qvd::fail(std::string("unable to start a thread for a blocking job: ") + failure.what());
  }
  return {};
}

std::size_t BlockingPool::thread_count() const {
  const std::lock_guard lock(state_->mutex);
  return state_->threads;
}

void BlockingPool::work(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  while (true) {
    if (state->queue.empty()) {
      if (state->closing) break;
      ++state->idle;
      const bool woken = state->work_available.wait_for(
          lock, state->idle_timeout, [&] { return !state->queue.empty() || state->closing; });
      --state->idle;
      if (!woken) break;
      continue;
    }
    Job job = std::move(state->queue.front());
    state->queue.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // the job's captures are released outside the lock
    lock.lock();
  }
  --state->threads;
  if (state->threads == 0) state->all_ended.notify_all();
}

}  // namespace zo
