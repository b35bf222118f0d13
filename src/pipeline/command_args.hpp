#pragma once
// The arguments of one command, read member by member under their camelCase names. Each read
// answers the value or the command's rejection text:
//   "invalid args `{key}` for command `{command}`: {reason}"
// with the reason "command {command} missing required key {key}" for a required member that is
// missing (or when the arguments are not an object), and the JSON reader's reason for a value
// of the wrong type or out of range. No text ever quotes the value.
// An optional member that is missing or null is absent; only a present value of the wrong type
// fails.
//
// Any string may be a PIN or a password, and a command may fail on an argument before it reads
// its secret: every string the arguments still hold is wiped when they go.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/secret.hpp"

namespace zo {

class CommandArgs {
 public:
  CommandArgs(std::string_view command, qvd::Json args);
  ~CommandArgs();
  CommandArgs(const CommandArgs&) = delete;
  CommandArgs& operator=(const CommandArgs&) = delete;

  qvd::Result<std::string> text(std::string_view key) const;
  qvd::Result<std::optional<std::string>> optional_text(std::string_view key) const;
  // A text that must not linger: PINs, passwords. The copy in the arguments is wiped.
  qvd::Result<qvd::SecretText> secret(std::string_view key);
  qvd::Result<qvd::OptionalPin> optional_secret(std::string_view key);
  qvd::Result<bool> boolean(std::string_view key) const;
  qvd::Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  // An unsigned 8-bit number: a JSON integer from 0 to 255.
  qvd::Result<std::uint8_t> byte(std::string_view key) const;
  qvd::Result<std::vector<std::string>> text_list(std::string_view key) const;
  // A JSON object read by member name elsewhere; `record_name` names it in the reason.
  qvd::Result<qvd::Json> record(std::string_view key, std::string_view record_name) const;
  qvd::Result<std::optional<qvd::Json>> optional_object(std::string_view key) const;

 private:
  // The member under `key`, or nullptr when it is missing (or the arguments are no object).
  const qvd::Json* member(std::string_view key) const;
  qvd::Json* mutable_member(std::string_view key);
  // A present, non-null member; nullptr when it is missing or null.
  const qvd::Json* present_member(std::string_view key) const;
  qvd::Failure missing(std::string_view key) const;
  qvd::Failure invalid(std::string_view key, const std::string& reason) const;

  std::string command_;
  qvd::Json args_;
};

}  // namespace zo
