#include "pipeline/command_args.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include "support/json_read.hpp"
#include "support/wipe_json.hpp"

namespace zo::pipeline {
namespace {

// Moves the text out of the JSON member into a SecretText and wipes what stays behind.
qvd::SecretText take_secret(qvd::Json& member) {
  auto& text = member.get_ref<std::string&>();
  qvd::SecretText secret = qvd::SecretText::copy_of(text);
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
  return secret;
}

// An optional member given as null counts as missing.
bool absent(const ArgSpec& arg, const qvd::Json* value) { return !arg.required && value != nullptr && value->is_null(); }

}  // namespace

CommandArgs::CommandArgs(std::string_view command, qvd::Json args, RejectionForm form)
    : command_(command), args_(std::move(args)), form_(form) {}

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

const qvd::Json* CommandArgs::read(const ArgSpec& arg) const {
  reads_.push_back(arg);
  const qvd::Json* value = member(arg.name);
  return absent(arg, value) ? nullptr : value;
}

qvd::Json* CommandArgs::read_secret(const ArgSpec& arg) {
  reads_.push_back(arg);
  qvd::Json* value = mutable_member(arg.name);
  return absent(arg, value) ? nullptr : value;
}

qvd::Failure CommandArgs::rejection(std::string_view key, std::string_view expected) const {
  return qvd::fail(fmt::format("invalid args `{}` for command `{}`: expected {}", key, command_, expected));
}

qvd::Failure CommandArgs::missing(const ArgSpec& arg) const {
  if (form_ == RejectionForm::expected) return rejection(arg.name, expected_value(arg));
  return invalid(arg, fmt::format("command {} missing required key {}", command_, arg.name));
}

qvd::Failure CommandArgs::invalid(const ArgSpec& arg, const std::string& reason) const {
  if (form_ == RejectionForm::expected) return rejection(arg.name, expected_value(arg));
  return qvd::fail(fmt::format("invalid args `{}` for command `{}`: {}", arg.name, command_, reason));
}

qvd::Result<std::string> CommandArgs::text(std::string_view key) const {
  const ArgSpec arg = arg::text(key);
  const qvd::Json* value = read(arg);
  if (value == nullptr) return missing(arg);
  qvd::Result<std::string> text = json_read::text(*value);
  if (!text) return invalid(arg, text.error());
  return text;
}

qvd::Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
  const ArgSpec arg = arg::optional_text(key);
  const qvd::Json* value = read(arg);
  if (value == nullptr) return std::optional<std::string>();
  qvd::Result<std::string> text = json_read::text(*value);
  if (!text) return invalid(arg, text.error());
  return std::optional<std::string>(std::move(*text));
}

qvd::Result<qvd::SecretText> CommandArgs::secret(std::string_view key) {
  const ArgSpec arg = arg::secret(key);
  qvd::Json* value = read_secret(arg);
  if (value == nullptr) return missing(arg);
  if (!value->is_string()) return invalid(arg, json_read::invalid_type(*value, "a string"));
  return take_secret(*value);
}

qvd::Result<qvd::OptionalPin> CommandArgs::optional_secret(std::string_view key) {
  const ArgSpec arg = arg::optional_secret(key);
  qvd::Json* value = read_secret(arg);
  if (value == nullptr) return qvd::OptionalPin();
  if (!value->is_string()) return invalid(arg, json_read::invalid_type(*value, "a string"));
  return qvd::OptionalPin(take_secret(*value));
}

qvd::Result<qvd::OptionalPin> CommandArgs::optional_secret_member(std::string_view record, std::string_view shape,
                                                                  std::string_view member) {
  qvd::Json* object = mutable_member(record);
  if (object == nullptr || !object->is_object()) return qvd::OptionalPin();
  const auto found = object->find(member);
  if (found == object->end() || found->is_null()) return qvd::OptionalPin();
  if (!found->is_string()) {
    return invalid(arg::record(record, shape),
                   fmt::format("field `{}`: {}", member, json_read::invalid_type(*found, "a string")));
  }
  return qvd::OptionalPin(take_secret(*found));
}

qvd::Result<bool> CommandArgs::boolean(std::string_view key) const {
  const ArgSpec arg = arg::boolean(key);
  const qvd::Json* value = read(arg);
  if (value == nullptr) return missing(arg);
  qvd::Result<bool> flag = json_read::boolean(*value);
  if (!flag) return invalid(arg, flag.error());
  return flag;
}

qvd::Result<std::optional<bool>> CommandArgs::optional_boolean(std::string_view key) const {
  const ArgSpec arg = arg::optional_boolean(key);
  const qvd::Json* value = read(arg);
  if (value == nullptr) return std::optional<bool>();
  qvd::Result<bool> flag = json_read::boolean(*value);
  if (!flag) return invalid(arg, flag.error());
  return std::optional<bool>(*flag);
}

qvd::Result<std::uint8_t> CommandArgs::byte(std::string_view key) const {
  const ArgSpec arg = arg::byte(key);
  const qvd::Json* value = read(arg);
  if (value == nullptr) return missing(arg);
  qvd::Result<std::int64_t> number = json_read::integer(*value, arg.min, arg.max);
  if (!number) return invalid(arg, number.error());
  return static_cast<std::uint8_t>(*number);
}

qvd::Result<std::vector<std::string>> CommandArgs::text_list(std::string_view key) const {
  const ArgSpec arg = arg::text_list(key);
  const qvd::Json* value = read(arg);
  if (value == nullptr) return missing(arg);
  qvd::Result<std::vector<std::string>> texts = json_read::text_list(*value);
  if (!texts) return invalid(arg, texts.error());
  return texts;
}

qvd::Result<qvd::Json> CommandArgs::record(std::string_view key, std::string_view shape) const {
  const ArgSpec arg = arg::record(key, shape);
  const qvd::Json* value = read(arg);
  if (value == nullptr) return missing(arg);
  qvd::Result<qvd::Json> object = json_read::object(*value, shape);
  if (!object) return invalid(arg, object.error());
  return object;
}

qvd::Result<std::optional<qvd::Json>> CommandArgs::optional_object(std::string_view key) const {
  const ArgSpec arg = arg::optional_object(key);
  const qvd::Json* value = read(arg);
  if (value == nullptr) return std::optional<qvd::Json>();
  qvd::Result<qvd::Json> object = json_read::object(*value, arg.shape);
  if (!object) return invalid(arg, object.error());
  return std::optional<qvd::Json>(std::move(*object));
}

std::optional<qvd::Json> CommandArgs::optional_value(std::string_view key, std::string_view shape) const {
  const qvd::Json* value = read(arg::optional_value(key, shape));
  if (value == nullptr) return std::nullopt;
  return *value;
}

}  // namespace zo::pipeline
