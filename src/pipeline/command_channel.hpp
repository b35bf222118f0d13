#pragma once
// The page's commands as the application sees them: a name, the arguments as one JSON object,
// and a Reply that answers the page once, from any thread, at any later time.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zo::pipeline {

// A result as compact JSON text, exactly as the JSON writer writes the value. A list of 10,000
// records built as a value costs more to build, check and write than to read from the disk;
// written straight from the records, it is written once.
struct WrittenJson {
  std::string text;
};

struct ReplyOutcome {
  bool ok = false;
  nlohmann::ordered_json value;        // the result when ok
  std::string error;                   // the error text otherwise
  std::optional<std::string> written;  // the result instead of `value`, when it came written
};

// Answers one command. Copies share one answer: the first ok(), ok_written() or error() of any
// copy is sent and every later call is ignored. Safe to use and to drop from any thread; when
// the last copy is dropped unanswered, the page gets kUnansweredCommandText, so no call waits
// forever.
class Reply {
 public:
  using Deliver = std::function<void(ReplyOutcome)>;

  // `deliver` receives the one outcome on the thread that answered (or dropped the reply).
  explicit Reply(Deliver deliver);

  void ok(nlohmann::ordered_json value) const;
  void ok_written(WrittenJson value) const;
  void error(std::string text) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

inline constexpr std::string_view kUnansweredCommandText = "the command ended without an answer";

// The application's side of the channel: every command the page sends. Runs on the main loop;
// it may answer at once or hand the Reply to another thread.
using CommandHandler = std::function<void(std::string name, nlohmann::ordered_json args, Reply reply)>;

}  // namespace zo::pipeline
