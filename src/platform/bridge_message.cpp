#include "platform/bridge_message.hpp"

#include <variant>

#include <fmt/format.h>

#include "platform/bounded_json.hpp"
#include "qvd/text.hpp"
#include "support/wipe_json.hpp"

namespace zo::platform {
namespace {

using Json = nlohmann::ordered_json;

MessageFault message_fault(JsonFault fault) {
  switch (fault) {
    case JsonFault::lone_surrogate: return MessageFault::lone_surrogate;
    case JsonFault::too_deep: return MessageFault::too_deep;
    case JsonFault::invalid_json: break;
  }
  return MessageFault::invalid_json;
}

// Takes the name and the arguments out of the message object, or refuses its shape.
qvd::Result<CommandMessage> take_command(Json& message) {
  if (!message.is_object()) return refuse_message(MessageFault::not_an_object);
  const auto name = message.find("cmd");
  if (name == message.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    return refuse_message(MessageFault::no_command_name);
  }
  const auto args = message.find("args");
  const bool no_args = args == message.end() || args->is_null();
  if (!no_args && !args->is_object()) return refuse_message(MessageFault::bad_arguments);
  return CommandMessage{std::move(name->get_ref<std::string&>()), no_args ? Json::object() : std::move(*args)};
}

// A written result is megabytes long: copied once, into room made for the whole.
std::string written_envelope(std::string_view value) {
  constexpr std::string_view kHead = R"({"ok":true,"value":)";
  std::string text;
  text.reserve(kHead.size() + value.size() + 1);
  text += kHead;
  text += value;
  text += '}';
  return text;
}

}  // namespace

qvd::Failure refuse_message(MessageFault fault) {
  switch (fault) {
    case MessageFault::not_text: return qvd::fail("invalid command message: not posted as JSON text");
    case MessageFault::too_large:
      return qvd::fail(fmt::format("invalid command message: larger than {} MiB", kMaxCommandMessageBytes >> 20));
    case MessageFault::invalid_utf8: return qvd::fail("invalid command message: not valid UTF-8");
    case MessageFault::lone_surrogate:
      return qvd::fail("invalid command message: lone surrogate (half of a UTF-16 pair) in the text");
    case MessageFault::invalid_json: return qvd::fail("invalid command message: not valid JSON");
    case MessageFault::too_deep:
      return qvd::fail(fmt::format("invalid command message: nested deeper than {} levels", kMaxCommandMessageDepth));
    case MessageFault::not_an_object: return qvd::fail("invalid command message: expected an object");
    case MessageFault::no_command_name: return qvd::fail("invalid command message: `cmd` must be a non-empty string");
    case MessageFault::bad_arguments: return qvd::fail("invalid command message: `args` must be an object");
  }
  return qvd::fail("invalid command message");
}

qvd::Result<CommandMessage> parse_command_message(std::string_view json_text) {
  if (json_text.size() > kMaxCommandMessageBytes) return refuse_message(MessageFault::too_large);
  if (!qvd::is_valid_utf8(json_text)) return refuse_message(MessageFault::invalid_utf8);
  std::variant<Json, JsonFault> read = read_bounded_json(json_text, kMaxCommandMessageDepth);
  if (const JsonFault* fault = std::get_if<JsonFault>(&read)) return refuse_message(message_fault(*fault));
  Json& message = std::get<Json>(read);
  qvd::Result<CommandMessage> command = take_command(message);
  support::wipe_strings(message);
  return command;
}

// The envelope's frame is written by hand around the value's text, exactly as the writer would
// write the whole: a value of 10,000 records is not copied into an envelope only to be written,
// and a result that came written is not written again.
std::string reply_envelope_text(const pipeline::ReplyOutcome& outcome) {
  constexpr auto kReplace = Json::error_handler_t::replace;
  if (outcome.ok && outcome.written) return written_envelope(*outcome.written);
  if (outcome.ok) return R"({"ok":true,"value":)" + outcome.value.dump(-1, ' ', false, kReplace) + '}';
  return R"({"ok":false,"error":)" + Json(outcome.error).dump(-1, ' ', false, kReplace) + '}';
}

}  // namespace zo::platform
