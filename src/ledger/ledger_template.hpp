#pragma once
// The ledger template: the one user-defined list of custom fields every ledger record may carry
// beside its base fields. Fields are never deleted, only archived, so that values records hold
// under an archived field's id keep their column; a field's id and kind are fixed once stored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zo::ledger {

// In the order of their words: "text", "multilineText", "number", "date", "select", "checkbox".
enum class CustomFieldType { text, multiline_text, number, date, select, checkbox };

std::string_view field_type_word(CustomFieldType type);
// Matched exactly, case included.
std::optional<CustomFieldType> field_type_from_word(std::string_view word);
// "`text`, `multilineText`, `number`, `date`, `select`, `checkbox`", for the reader's message.
std::string field_type_words();

struct CustomFieldDef {
  std::string id;  // the key of the field's value in a record's customFields
  std::string label;
  CustomFieldType field_type = CustomFieldType::text;
  bool required = false;
  std::optional<nlohmann::json> default_value;  // never null
  std::vector<std::string> options;             // the choices of a select field
  std::optional<double> min;                    // bounds of a number field
  std::optional<double> max;
  std::optional<std::uint32_t> max_length;  // most characters of a text field
  bool archived = false;

  bool operator==(const CustomFieldDef&) const = default;
};

struct LedgerTemplate {
  std::uint32_t version = 0;  // raised by every save; 0 for a template never written
  std::optional<std::string> updated_at;
  std::vector<CustomFieldDef> fields;  // active and archived, in display order

  bool operator==(const LedgerTemplate&) const = default;
};

}  // namespace zo::ledger
