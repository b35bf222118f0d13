#pragma once
// Shared by the command-pipeline tests: the log in a temporary folder read back line by line,
// replies caught for inspection, and a device service stand-in that answers from a script.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_log/app_log.hpp"
#include "pipeline/command_channel.hpp"
#include "qvd/json.hpp"

namespace pipeline_test {

// Each case logs into a fresh temporary folder; lines() gives what was written, each without
// its date and time: "[INFO][zevrin_ostrel_lib::device::client] Request: setPin".
class LoggedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pipeline_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ASSERT_TRUE(zo::app_log::configure(root_ / "logs").ok());
  }

  void TearDown() override {
    zo::app_log::reset();
    std::filesystem::remove_all(root_);
  }

  std::vector<std::string> lines() const {
    std::ifstream in(root_ / "logs" / "app.log", std::ios::binary);
    std::vector<std::string> result;
    static const std::regex date_and_time(R"(^\[[^\]]*\]\[[^\]]*\])");
    for (std::string line; std::getline(in, line);) result.push_back(std::regex_replace(line, date_and_time, ""));
    return result;
  }

  std::string log_text() const {
    std::ifstream in(root_ / "logs" / "app.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path root_;
};

// A reply whose one outcome the test can wait for, with the thread that delivered it.
class CaughtReply {
 public:
  CaughtReply()
      : reply_([state = state_](zo::pipeline::ReplyOutcome outcome) {
          state->thread = std::this_thread::get_id();
          state->promise.set_value(std::move(outcome));
        }),
        future_(state_->promise.get_future().share()) {}

  const zo::pipeline::Reply& reply() const { return reply_; }
  bool answered() const { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

  // Waits for the answer; a test that would hang fails instead.
  zo::pipeline::ReplyOutcome outcome() const {
    if (future_.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer";
      return zo::pipeline::ReplyOutcome{.ok = false, .value = {}, .error = "<no answer>"};
    }
    return future_.get();
  }
  std::thread::id thread() const {
    outcome();
    return state_->thread;
  }

 private:
  struct State {
    std::promise<zo::pipeline::ReplyOutcome> promise;
    std::thread::id thread;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  zo::pipeline::Reply reply_;
  std::shared_future<zo::pipeline::ReplyOutcome> future_;
};

// Events the window would have received.
struct EmittedEvents {
  std::mutex mutex;
  std::vector<std::pair<std::string, qvd::Json>> events;

  std::function<void(std::string, const qvd::Json&)> emitter() {
    return [this](std::string event, const qvd::Json& payload) {
      const std::lock_guard lock(mutex);
      events.emplace_back(std::move(event), payload);
    };
  }
  std::vector<std::pair<std::string, qvd::Json>> taken() {
    const std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
};

}  // namespace pipeline_test
