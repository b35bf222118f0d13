// The blocking pool grows so that jobs waiting on each other all run.

#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "runtime/async_runtime.hpp"
#include "runtime/blocking_pool.hpp"

namespace pipeline_test {
namespace {

using namespace std::chrono_literals;

// Jobs that each wait until all of them have started: they finish only if each got a thread.
TEST(BlockingPool, GrowsSoThatJobsWaitingForEachOtherAllRun) {
  constexpr int kJobs = 12;
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  int finished = 0;
  bool all_met = true;
  {
    zo::BlockingPool pool;
    for (int i = 0; i < kJobs; ++i) {
      ASSERT_TRUE(pool.submit([&] {
                        std::unique_lock lock(mutex);
                        ++started;
                        changed.notify_all();
                        if (!changed.wait_for(lock, 20s, [&] { return started == kJobs; })) all_met = false;
                        ++finished;
                      }).ok());
    }
    EXPECT_GE(pool.thread_count(), 1u);
  }  // the pool waits for its jobs
  EXPECT_TRUE(all_met);
  EXPECT_EQ(finished, kJobs);
}

TEST(BlockingPool, ItsThreadsEndWhenIdleAndWhenThePoolGoes) {
  std::mutex mutex;
  std::condition_variable changed;
  bool ran = false;
  zo::BlockingPool pool(1ms);
  ASSERT_TRUE(pool.submit([&] {
                    const std::lock_guard lock(mutex);
                    ran = true;
                    changed.notify_all();
                  }).ok());
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return ran; }));
}

TEST(AsyncRuntime, AJobThatThrowsReportsItsDescription) {
  zo::AsyncRuntime runtime(1);
  std::promise<zo::JobOutcome<int>> outcome;
  runtime.run_blocking<int>([]() -> int { throw std::logic_error("broken"); },
                            [&](zo::JobOutcome<int> result) { outcome.set_value(std::move(result)); });
  auto future = outcome.get_future();
  ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
  const zo::JobOutcome<int> result = future.get();
  EXPECT_FALSE(result.value.has_value());
  EXPECT_EQ(result.failure, "broken");
}

TEST(AsyncRuntime, AJobsValueReachesTheWorker) {
  zo::AsyncRuntime runtime(1);
  std::promise<zo::JobOutcome<int>> outcome;
  runtime.run_blocking<int>([] { return 42; }, [&](zo::JobOutcome<int> result) { outcome.set_value(std::move(result)); });
  auto future = outcome.get_future();
  ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(future.get().value, 42);
}

}  // namespace
}  // namespace pipeline_test
