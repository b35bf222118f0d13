// Fuzzes the reader of ledger_template.json and what a save does with what it read: a template
// that reads writes and reads back unchanged; a save of its fields, and the value check of each
// field's default, never fail other than with their own texts, and a saved template keeps the
// save's rules.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "ledger/custom_field_value.hpp"
#include "ledger/ledger_template_json.hpp"
#include "ledger/ledger_text.hpp"
#include "ledger/template_save.hpp"

namespace {

using zo::ledger::CustomFieldDef;
using zo::ledger::LedgerTemplate;

bool is_template_invalid(const std::string& text) { return text.starts_with("TEMPLATE_INVALID: "); }

void check_saved(const LedgerTemplate& stored, const LedgerTemplate& saved) {
  FUZZ_CHECK(saved.version == stored.version + 1u);
  std::size_t active = 0;
  for (const CustomFieldDef& field : saved.fields) {
    if (!field.archived) ++active;
    FUZZ_CHECK(!field.label.empty() && zo::ledger::code_point_count(field.label) <= zo::ledger::kMaxLabelCharacters);
    if (field.field_type != zo::ledger::CustomFieldType::select) FUZZ_CHECK(field.options.empty());
    if (field.default_value) FUZZ_CHECK(!field.default_value->is_null());
  }
  FUZZ_CHECK(active <= zo::ledger::kMaxActiveFields);
  FUZZ_CHECK(saved.fields.size() >= stored.fields.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = zo::ledger::read_ledger_template_json(text);
  if (!read) {
    FUZZ_CHECK(read.error().find(" at line ") != std::string::npos);
    return 0;
  }
  const auto written = zo::ledger::write_ledger_template_json(*read);
  FUZZ_CHECK(written.ok());
  const auto read_back = zo::ledger::read_ledger_template_json(*written);
  FUZZ_CHECK(read_back.ok() && *read_back == *read);
  const auto answered = zo::ledger::read_ledger_template_value(zo::ledger::to_json(*read));
  FUZZ_CHECK(answered.ok() && *answered == *read);

  for (const CustomFieldDef& field : read->fields) {
    if (!field.default_value) continue;
    const auto value = zo::ledger::validate_custom_field_value(field, *field.default_value);
    if (!value) FUZZ_CHECK(is_template_invalid(value.error()));
  }
  const auto saved = zo::ledger::next_ledger_template(*read, read->fields, "2026-01-01T00:00:00+00:00");
  if (!saved) {
    FUZZ_CHECK(is_template_invalid(saved.error()));
  } else {
    check_saved(*read, *saved);
  }
  return 0;
}
