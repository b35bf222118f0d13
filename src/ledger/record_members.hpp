#pragma once
// Member readers the ledger's records need beyond those of strict_json::RecordReader, with the
// same failures placed in the text: "invalid type: {kind}, expected {what} at line … column …".
// Null counts as a value of the wrong type unless a reader says otherwise.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvd/result.hpp"
#include "support/strict_json.hpp"

namespace zo::ledger {

using LedgerRecord = strict_json::RecordReader<nlohmann::json>;

// A list of texts; a missing member is `when_missing`, or the missing-member failure when none.
qvd::Result<std::vector<std::string>> text_list_member(const LedgerRecord& record, std::string_view name,
                                                       std::optional<std::vector<std::string>> when_missing);

// true or false; a missing member is `when_missing`.
qvd::Result<bool> boolean_member(const LedgerRecord& record, std::string_view name, bool when_missing);

// Any JSON number as a double; missing or null is none.
qvd::Result<std::optional<double>> optional_number_member(const LedgerRecord& record, std::string_view name);

}  // namespace zo::ledger
