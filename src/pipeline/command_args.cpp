#include "pipeline/command_args.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include "support/json_read.hpp"
#include "support/wipe_json.hpp"

namespace zo {
namespace {

// Moves the text out of the JSON member into a SecretText and wipes what stays behind.
qvd::SecretText take_secret(qvd::Json& member) {
  auto& text = member.get_ref<std::string&>();
  qvd::SecretText secret(text);
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
  return secret;
}

}  // namespace

CommandArgs::CommandArgs(std::string_view command, qvd::Json args) : command_(command), args_(std::move(args)) {}

CommandArgs::~CommandArgs() { support::wipe_strings(args_); }

const qvd::Json* CommandArgs::member(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  const auto found = args_.find(key);
  return found == args_.end() ? nullptr : &*found;
}

qvd::Json* CommandArgs::mutable_member(std::string_view key) {
  if (!args_.is_object()) return nullptr;
  const auto found = args_.find(key);
  return found == args_.end() ? nullptr : &*found;
}

const qvd::Json* CommandArgs::present_member(std::string_view key) const {
  const qvd::Json* value = member(key);
  return value == nullptr || value->is_null() ? nullptr : value;
}

qvd::Failure CommandArgs::missing(std::string_view key) const {
  return invalid(key, fmt::format("command {} missing required key {}", command_, key));
}

qvd::Failure CommandArgs::invalid(std::string_view key, const std::string& reason) const {
  return qvd::fail(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
}

qvd::Result<std::string> CommandArgs::text(std::string_view key) const {
  const qvd::Json* value = member(key);
  if (value == nullptr) return missing(key);
  qvd::Result<std::string> read = json_read::text(*value);
  if (!read) return invalid(key, read.error());
  return read;
}

qvd::Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
  const qvd::Json* value = present_member(key);
  if (value == nullptr) return std::optional<std::string>();
  qvd::Result<std::string> read = json_read::text(*value);
  if (!read) return invalid(key, read.error());
  return std::optional<std::string>(std::move(*read));
}

qvd::Result<qvd::SecretText> CommandArgs::secret(std::string_view key) {
  qvd::Json* value = mutable_member(key);
  if (value == nullptr) return missing(key);
  if (!value->is_string()) return invalid(key, json_read::invalid_type(*value, "a string"));
  return take_secret(*value);
}

qvd::Result<qvd::OptionalPin> CommandArgs::optional_secret(std::string_view key) {
  qvd::Json* value = mutable_member(key);
  if (value == nullptr || value->is_null()) return qvd::OptionalPin();
  if (!value->is_string()) return invalid(key, json_read::invalid_type(*value, "a string"));
  return qvd::OptionalPin(take_secret(*value));
}

qvd::Result<bool> CommandArgs::boolean(std::string_view key) const {
  const qvd::Json* value = member(key);
  if (value == nullptr) return missing(key);
  qvd::Result<bool> read = json_read::boolean(*value);
  if (!read) return invalid(key, read.error());
  return read;
}

qvd::Result<std::optional<bool>> CommandArgs::optional_boolean(std::string_view key) const {
  const qvd::Json* value = present_member(key);
  if (value == nullptr) return std::optional<bool>();
  qvd::Result<bool> read = json_read::boolean(*value);
  if (!read) return invalid(key, read.error());
  return std::optional<bool>(*read);
}

qvd::Result<std::uint8_t> CommandArgs::byte(std::string_view key) const {
  const qvd::Json* value = member(key);
  if (value == nullptr) return missing(key);
  qvd::Result<std::int64_t> read = json_read::integer(*value, 0, 255);
  if (!read) return invalid(key, read.error());
  return static_cast<std::uint8_t>(*read);
}

qvd::Result<std::vector<std::string>> CommandArgs::text_list(std::string_view key) const {
  const qvd::Json* value = member(key);
  if (value == nullptr) return missing(key);
  qvd::Result<std::vector<std::string>> read = json_read::text_list(*value);
  if (!read) return invalid(key, read.error());
  return read;
}

qvd::Result<qvd::Json> CommandArgs::record(std::string_view key, std::string_view record_name) const {
  const qvd::Json* value = member(key);
  if (value == nullptr) return missing(key);
  qvd::Result<qvd::Json> read = json_read::object(*value, fmt::format("struct {}", record_name));
  if (!read) return invalid(key, read.error());
  return read;
}

qvd::Result<std::optional<qvd::Json>> CommandArgs::optional_object(std::string_view key) const {
  const qvd::Json* value = present_member(key);
  if (value == nullptr) return std::optional<qvd::Json>();
  qvd::Result<qvd::Json> read = json_read::object(*value, "an object");
  if (!read) return invalid(key, read.error());
  return std::optional<qvd::Json>(std::move(*read));
}

}  // namespace zo
