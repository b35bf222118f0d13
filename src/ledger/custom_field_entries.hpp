#pragma once
// A record's custom-field values checked against the ledger template as a whole: the active
// fields take what was submitted, each through the per-value rule; values of archived fields and
// of ids the template does not know stay as they were, so removing a field from the template
// never loses what records hold under it.

#include <optional>
#include <vector>

#include "ledger/key_record.hpp"
#include "ledger/ledger_template.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

// The new values: `existing` without the active fields' entries, then each active field in
// template order with its submitted value in stored form, or no entry when the value is empty.
// The first field that fails decides the answer: the per-value rule's text, or for an empty
// required field "TEMPLATE_INVALID: 「{label}」は必須の項目です。". Submitted ids that name no
// active field are ignored.
qvd::Result<CustomFieldValues> validate_custom_fields(const LedgerTemplate& ledger_template,
                                                      const CustomFieldValues& submitted,
                                                      const CustomFieldValues& existing);

// `given` (or nothing) with the default of every active field that has one put where the value
// is missing, null or a blank text. Archived fields and unknown ids are left as they are.
CustomFieldValues apply_custom_field_defaults(const std::vector<CustomFieldDef>& fields,
                                              std::optional<CustomFieldValues> given);

}  // namespace zo::ledger
