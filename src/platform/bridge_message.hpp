#pragma once
// The wire form of the page's commands: the page posts {cmd: string, args: object} to the
// script message handler "zevrin" and receives {ok: true, value} or {ok: false, error}, both as
// JSON text or both as objects (see page_bridge.hpp).
//
// A message is outside input: it is refused whole, never cut, with the text of its fault:
//   not_text         "invalid command message: not posted as JSON text"
//   too_large        "invalid command message: larger than 48 MiB"
//   invalid_utf8     "invalid command message: not valid UTF-8"
//   lone_surrogate   "invalid command message: lone surrogate (half of a UTF-16 pair) in the text"
//   invalid_json     "invalid command message: not valid JSON"
//   too_deep         "invalid command message: nested deeper than 64 levels"
//   not_an_object    "invalid command message: expected an object"
//   no_command_name  "invalid command message: `cmd` must be a non-empty string"
//   bad_arguments    "invalid command message: `args` must be an object"

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pipeline/command_channel.hpp"
#include "qvd/result.hpp"

namespace zo::platform {

inline constexpr std::string_view kMessageHandlerName = "zevrin";

// A backup file of up to 32 MiB travels in one message as a JSON string, its quotes and
// backslashes escaped.
inline constexpr std::size_t kMaxCommandMessageBytes = 48 * 1024 * 1024;
// Arrays and objects, the message object itself counted.
inline constexpr std::size_t kMaxCommandMessageDepth = 64;

enum class MessageFault {
  not_text,
  too_large,
  invalid_utf8,
  lone_surrogate,
  invalid_json,
  too_deep,
  not_an_object,
  no_command_name,
  bad_arguments,
};

qvd::Failure refuse_message(MessageFault fault);

struct CommandMessage {
  std::string name;
  nlohmann::ordered_json args;  // always an object; missing or null arguments become {}
};

// Reads one posted message given as JSON text. What the message held beyond the name and the
// arguments, and everything of a refused message, is wiped from the memory the reading used;
// the text itself belongs to the caller, who wipes it.
qvd::Result<CommandMessage> parse_command_message(std::string_view json_text);

// The reply's JSON text. Text that is not valid UTF-8 is replaced, never thrown on; a result
// that came written (pipeline::WrittenJson) is taken as it is.
std::string reply_envelope_text(const pipeline::ReplyOutcome& outcome);

}  // namespace zo::platform
