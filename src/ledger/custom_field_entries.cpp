/*
 * Merges submitted custom-field values with stored ones under the rules of the template, and fills
 * in defaults. Registration applies the defaults first and then validates the outcome; an edit
 * only validates, so a default never returns to a field the user has emptied.
 */
#include "ledger/custom_field_entries.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "ledger/custom_field_value.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

bool is_active_field_id(const std::vector<CustomFieldDef>& fields, const std::string& id) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const CustomFieldDef& field) { return !field.archived && field.id == id; });
}

// Null, missing and blank texts are empty; 0 and false are values.
bool holds_value(const CustomFieldValues& values, const std::string& id) {
  const auto found = values.find(id);
  if (found == values.end() || found->second.is_null()) return false;
  return !found->second.is_string() || !qvd::trim_white_space(found->second.get_ref<const std::string&>()).empty();
}

}  // namespace

qvd::Result<CustomFieldValues> validate_custom_fields(const LedgerTemplate& ledger_template,
                                                      const CustomFieldValues& submitted,
                                                      const CustomFieldValues& existing) {
  CustomFieldValues result;
  // With A active, B archived, stored values A=1, B=2 and submitted A=5, this loop keeps B=2 and
  // the next adds A=5. Had A not been submitted, only B=2 would remain.
  for (const auto& [id, value] : existing) {
    if (!is_active_field_id(ledger_template.fields, id)) result.emplace(id, value);
  }
  // A default-constructed json is null, which the per-value rule takes as empty, so a field that
  // was not sent and one sent as null end alike.
  static const nlohmann::json kMissing;
  for (const CustomFieldDef& field : ledger_template.fields) {
    if (field.archived) continue;
    const auto found = submitted.find(field.id);
    auto value = validate_custom_field_value(field, found == submitted.end() ? kMissing : found->second);
    if (!value) return value.failure();
    if (*value) {
      result.insert_or_assign(field.id, std::move(**value));
    } else if (field.required) {
      return template_invalid_error(fmt::format("「{}」は必須の項目です。", qvd::quoted_prefix(field.label)));
    }
  }
  return result;
}

CustomFieldValues apply_custom_field_defaults(const std::vector<CustomFieldDef>& fields,
                                              std::optional<CustomFieldValues> given) {
  CustomFieldValues values = given ? std::move(*given) : CustomFieldValues();
  for (const CustomFieldDef& field : fields) {
    // A stored false or 0 counts as held, so a default of true does not override an unticked box.
    if (field.archived || !field.default_value || holds_value(values, field.id)) continue;
    values.insert_or_assign(field.id, *field.default_value);
  }
  return values;
}

}  // namespace zo::ledger
