#pragma once
// The one rule that decides whether a JSON value fits a custom field, and in what form it is
// stored: the template save checks each field's default with it, the record validation each
// value of a record. It answers one of three outcomes:
//   - a value in stored form: a JSON text (text, multilineText, date, select), a JSON double
//     (number: 12 is stored as 12.0), or true or false (checkbox);
//   - empty (nullopt): the field gets no value; null is empty for every kind, and so is a text
//     that is blank after trimming, except for a select field, whose texts are not trimmed;
//   - the first rule that fails, as "TEMPLATE_INVALID: " and its message, for example
//     "TEMPLATE_INVALID: 「納品日」には日付 (YYYY-MM-DD)を入力してください。".
// Whether a field may stay empty (`required`) is the caller's to decide.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ledger/ledger_template.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

// "TEMPLATE_INVALID: {message}": how every template and custom-field rule words its failure.
qvd::Failure template_invalid_error(std::string_view message);

// A text field's limit when it sets none, and the most it may set.
inline constexpr std::size_t kMaxTextFieldCharacters = 2000;

qvd::Result<std::optional<nlohmann::json>> validate_custom_field_value(const CustomFieldDef& field,
                                                                       const nlohmann::json& value);

}  // namespace zo::ledger
