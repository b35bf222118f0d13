#pragma once
// The arguments of one command, read member by member under their camelCase names. Each read
// answers the value or the command's rejection text:
//   "invalid args `{key}` for command `{command}`: {reason}"
// The reason takes one of two forms, as the command declares:
//   - reasoned: "command {command} missing required key {key}" for a required member that is
//     missing (or when the arguments are not an object), and the JSON reader's reason for a
//     value of the wrong type or out of range ("invalid type: integer, expected a string");
//   - expected: "expected {what}" whatever was wrong (the shell services).
// No text ever quotes the value. An optional member that is missing or null is absent; only a
// present value of the wrong type fails.
//
// Each read is recorded as the declaration it stands for (arg_spec.hpp), so that a test can hold
// a command's reading against its declaration.
//
// Any string may be a PIN or a password, and a command may fail on an argument before it reads
// its secret: every string the arguments still hold is wiped when they go.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline/arg_spec.hpp"
#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/secret.hpp"
#include "support/wipe_json.hpp"

namespace zo::pipeline {

enum class RejectionForm { reasoned, expected };

class CommandArgs {
 public:
  CommandArgs(std::string_view command, qvd::Json args, RejectionForm form = RejectionForm::reasoned);
  ~CommandArgs();
  CommandArgs(const CommandArgs&) = delete;
  CommandArgs& operator=(const CommandArgs&) = delete;

  qvd::Result<std::string> text(std::string_view key) const;
  qvd::Result<std::optional<std::string>> optional_text(std::string_view key) const;
  // A text that must not linger: PINs, passwords. The copy in the arguments is wiped.
  qvd::Result<qvd::SecretText> secret(std::string_view key);
  qvd::Result<qvd::OptionalPin> optional_secret(std::string_view key);
  // The same for the member `member` of the record argument `record` (the playground's PIN in
  // its request), taken out before the record is read, so that no copy of the record holds it.
  // Absent when the record is missing or no object (its own read refuses it), or the member is
  // missing or null. Recorded as no read of its own: the record's read stands for it.
  qvd::Result<qvd::OptionalPin> optional_secret_member(std::string_view record, std::string_view shape,
                                                       std::string_view member);
  qvd::Result<bool> boolean(std::string_view key) const;
  qvd::Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  // An unsigned 8-bit number: a JSON integer from 0 to 255.
  qvd::Result<std::uint8_t> byte(std::string_view key) const;
  qvd::Result<std::vector<std::string>> text_list(std::string_view key) const;
  // A JSON object read by member name elsewhere; `shape` names it in the reason
  // ("struct LedgerTemplate").
  qvd::Result<qvd::Json> record(std::string_view key, std::string_view shape) const;
  // The same object read into a value by `read`, which answers it or why the object does not
  // fit; that reason is the rejection's ("missing field `id`"). The copy read is wiped, as a
  // record may carry a PIN.
  template <class Read>
  auto record(std::string_view key, std::string_view shape, Read read) const
      -> decltype(read(std::declval<const qvd::Json&>())) {
    qvd::Result<qvd::Json> object = record(key, shape);
    if (!object) return object.failure();
    auto value = read(*object);
    support::wipe_strings(*object);
    if (!value) return invalid(arg::record(key, shape), value.error());
    return value;
  }
  qvd::Result<std::optional<qvd::Json>> optional_object(std::string_view key) const;
  // A present value of any type, which the caller checks against `shape` itself and refuses
  // with rejection(key, shape).
  std::optional<qvd::Json> optional_value(std::string_view key, std::string_view shape) const;

  bool holds_object() const { return args_.is_object(); }
  // "invalid args `{key}` for command `{command}`: expected {expected}", in either form.
  qvd::Failure rejection(std::string_view key, std::string_view expected) const;

  // What was read so far, in reading order.
  const std::vector<ArgSpec>& reads() const { return reads_; }

 private:
  // The member under `key`, or nullptr when it is missing (or the arguments are no object).
  const qvd::Json* member(std::string_view key) const;
  qvd::Json* mutable_member(std::string_view key);
  // Records the read and answers its member, or nullptr when it is missing (or, for an optional
  // argument, null).
  const qvd::Json* read(const ArgSpec& arg) const;
  // The same for a secret, which is moved out of the member.
  qvd::Json* read_secret(const ArgSpec& arg);
  qvd::Failure missing(const ArgSpec& arg) const;
  qvd::Failure invalid(const ArgSpec& arg, const std::string& reason) const;

  std::string command_;
  qvd::Json args_;
  RejectionForm form_;
  mutable std::vector<ArgSpec> reads_;  // what was asked of the arguments, not part of them
};

}  // namespace zo::pipeline
