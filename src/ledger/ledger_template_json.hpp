#pragma once
// The ledger template as JSON, wherever it is read (ledger_template.json, the argument of the
// template save, a backup's template) and written (the file, the command answers).
//
// Reading: members in any order, other names skipped, a known member given twice refused.
// `id`, `label` and `fieldType` are required; `version` (0 to 4294967295) may be missing (0),
// `updatedAt` missing or null (none), `fields` missing (empty); a field's `required` and
// `archived` may be missing (false), `defaultValue`, `min`, `max` and `maxLength` missing or
// null (none), `options` missing (empty). Null is refused everywhere else; `fieldType` takes
// only the six words, case included; `min` and `max` take any number as a double;
// `maxLength` only integers from 0 to 4294967295.
//
// Writing: every member, absent ones as null, in the order of LedgerTemplate and
// CustomFieldDef; `min` and `max` as doubles (5 is written 5.0).

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ledger/ledger_template.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"
#include "support/strict_json.hpp"

namespace zo::ledger {

// The template object at `at` in `doc`.
qvd::Result<LedgerTemplate> read_ledger_template(const strict_json::Document<nlohmann::json>& doc,
                                                 const nlohmann::json& value, const strict_json::Pointer& at);

// ledger_template.json's text; failures carry their line and column.
qvd::Result<LedgerTemplate> read_ledger_template_json(std::string_view text);

// A template that came as a command's argument; failures name no place.
qvd::Result<LedgerTemplate> read_ledger_template_value(const qvd::Json& value);

qvd::Json to_json(const LedgerTemplate& ledger_template);

// ledger_template.json's text (the pretty layout). Fails only with the writer's own message.
qvd::Result<std::string> write_ledger_template_json(const LedgerTemplate& ledger_template);

}  // namespace zo::ledger
