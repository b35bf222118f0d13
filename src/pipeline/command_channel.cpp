#include "pipeline/command_channel.hpp"

#include <atomic>
#include <utility>

namespace zo::pipeline {

struct Reply::State {
  explicit State(Deliver deliver_outcome) : deliver(std::move(deliver_outcome)) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  ~State() {
    if (!answered.exchange(true)) deliver(ReplyOutcome{.ok = false, .value = {}, .error = std::string(kUnansweredCommandText)});
  }

  void answer(ReplyOutcome outcome) {
    if (!answered.exchange(true)) deliver(std::move(outcome));
  }

  Deliver deliver;
  std::atomic<bool> answered{false};
};

Reply::Reply(Deliver deliver) : state_(std::make_shared<State>(std::move(deliver))) {}

void Reply::ok(nlohmann::ordered_json value) const {
  state_->answer(ReplyOutcome{.ok = true, .value = std::move(value), .error = {}});
}

void Reply::ok_written(WrittenJson value) const {
  state_->answer(ReplyOutcome{.ok = true, .value = {}, .error = {}, .written = std::move(value.text)});
}

void Reply::error(std::string text) const {
  state_->answer(ReplyOutcome{.ok = false, .value = {}, .error = std::move(text)});
}

}  // namespace zo::pipeline
