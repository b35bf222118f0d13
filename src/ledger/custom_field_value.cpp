/*
 * Checks one submitted value against its field definition and turns it into the form that is
 * stored. The field's type picks the rule, and each rule ends in one of three ways: a failure with
 * a text for the user, success without a value for an empty input, or the value to store. Whether
 * an empty value is acceptable is left to the caller, which knows if the field is required.
 */
#include "ledger/custom_field_value.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "app_log/frontend_log.hpp"
#include "ledger/calendar_date.hpp"
#include "ledger/decimal_text.hpp"
#include "ledger/ledger_text.hpp"
#include "ledger/number_text.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

using Outcome = qvd::Result<std::optional<nlohmann::json>>;

std::string_view kind_word(CustomFieldType type) {
  switch (type) {
    case CustomFieldType::text:
    case CustomFieldType::multiline_text:
      return "文字列";
    case CustomFieldType::number:
      return "数値";
    case CustomFieldType::date:
      return "日付 (YYYY-MM-DD)";
    case CustomFieldType::select:
      return "選択肢の中の値";
    case CustomFieldType::checkbox:
      // The checkbox leaves the switch instead of returning inside it, so the function has a
      // return on every path without a default label.
      break;
  }
  return "はい・いいえ";
}

qvd::Failure wrong_kind(const CustomFieldDef& field) {
  return template_invalid_error(
      fmt::format("「{}」には{}を入力してください。", qvd::quoted_prefix(field.label), kind_word(field.field_type)));
}

// Success holding no value, which is distinct from a failure: the caller then leaves the field out
// of the record.
Outcome empty() { return std::optional<nlohmann::json>(); }

Outcome stored(nlohmann::json value) { return std::optional<nlohmann::json>(std::move(value)); }

Outcome text_value(const CustomFieldDef& field, const nlohmann::json& value) {
  if (!value.is_string()) return wrong_kind(field);
  std::string text(qvd::trim_white_space(value.get_ref<const std::string&>()));
  // Trimming came first, so line breaks at the ends are gone and only inner ones become spaces.
  // Multi-line text keeps its breaks.
  if (field.field_type == CustomFieldType::text) text = app_log::replace_line_breaks(text, " ");
  if (text.empty()) return empty();
  // A template can lower the general limit but not raise it; without its own limit the general one
  // holds.
  const std::size_t limit =
      std::min<std::size_t>(field.max_length.value_or(kMaxTextFieldCharacters), kMaxTextFieldCharacters);
  // Counts code points, not bytes: "日付" counts as 2 although it takes 6 bytes in UTF-8.
  if (code_point_count(text) > limit) {
    return template_invalid_error(fmt::format("「{}」は {} 文字までです。", qvd::quoted_prefix(field.label), limit));
  }
  return stored(std::move(text));
}

// " 5 〜 10 ", " 5 以上" or " 10 以下": the field's bounds, whichever one was crossed.
std::string range_phrase(const CustomFieldDef& field) {
  if (field.min && field.max) {
    return fmt::format(" {} 〜 {} ", plain_decimal_text(*field.min), plain_decimal_text(*field.max));
  }
  if (field.min) return fmt::format(" {} 以上", plain_decimal_text(*field.min));
  // Reached only with a maximum set, because number_value calls this after a bound was crossed and
  // the minimum was ruled out above.
  return fmt::format(" {} 以下", plain_decimal_text(*field.max));
}

// Takes a JSON number or a text that reads as one, and stores a number either way. With bounds 5
// and 10, "12" is read as 12 and refused with the phrase " 5 〜 10 "; 5 and 10 themselves pass.
Outcome number_value(const CustomFieldDef& field, const nlohmann::json& value) {
  std::optional<double> number;
  if (value.is_number()) {
    number = value.get<double>();
  } else if (value.is_string()) {
    const std::string_view text = qvd::trim_white_space(value.get_ref<const std::string&>());
    if (text.empty()) return empty();
    number = read_decimal_number(text);
  }
  // Has to come before the bounds: comparisons with NaN are false, so it would pass them both. A
  // boolean or an object leaves number unset and ends here too.
  if (!number || !std::isfinite(*number)) return wrong_kind(field);
  if ((field.min && *number < *field.min) || (field.max && *number > *field.max)) {
    return template_invalid_error(
        fmt::format("「{}」は{}の範囲で入力してください。", qvd::quoted_prefix(field.label), range_phrase(field)));
  }
  return stored(*number);
}

Outcome date_value(const CustomFieldDef& field, const nlohmann::json& value) {
  if (!value.is_string()) return wrong_kind(field);
  const std::string_view text = qvd::trim_white_space(value.get_ref<const std::string&>());
  if (text.empty()) return empty();
  if (!is_calendar_date(text)) return wrong_kind(field);
  return stored(std::string(text));
}

Outcome select_value(const CustomFieldDef& field, const nlohmann::json& value) {
  if (!value.is_string()) return wrong_kind(field);
  // Not trimmed, unlike the other texts: the value has to equal an option exactly, and only ""
  // counts as empty.
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) return empty();
  if (std::find(field.options.begin(), field.options.end(), text) == field.options.end()) return wrong_kind(field);
  return stored(text);
}

Outcome checkbox_value(const CustomFieldDef& field, const nlohmann::json& value) {
  if (!value.is_boolean()) return wrong_kind(field);
  // False is stored as a value, so an unticked box satisfies a required field; only null or a
  // missing entry leaves it empty.
  return stored(value);
}

}  // namespace

qvd::Failure template_invalid_error(std::string_view message) {
  return qvd::fail(fmt::format("TEMPLATE_INVALID: {}", message));
}

qvd::Result<std::optional<nlohmann::json>> validate_custom_field_value(const CustomFieldDef& field,
                                                                       const nlohmann::json& value) {
  // Null is settled before the type is looked at, so the rules below would only ever refuse it as
  // the wrong kind.
  if (value.is_null()) return empty();
  switch (field.field_type) {
    case CustomFieldType::text:
    case CustomFieldType::multiline_text:
      return text_value(field, value);
    case CustomFieldType::number:
      return number_value(field, value);
    case CustomFieldType::date:
      return date_value(field, value);
    case CustomFieldType::select:
      return select_value(field, value);
    case CustomFieldType::checkbox:
      break;
  }
  return checkbox_value(field, value);
}

}  // namespace zo::ledger
