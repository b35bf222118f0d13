#pragma once
// The template a save stores: the request's fields cleaned and checked, the stored fields the
// request left out appended as archived (a field is never deleted, so that values records hold
// under its id keep their column), the version raised by one and the time stamp set.
//
// Checks, in this order, the first failure ending the save ("TEMPLATE_INVALID: " and its
// message): at most 50 active (not archived) fields, since archived fields accumulate through
// saves and merges and the editor sends them back; then for each field in order: an id that is
// not blank, not repeated; a label, trimmed, of 1 to 64 characters; no two active fields whose
// labels are equal once lower-cased; the kind of a stored field unchanged (archived or not);
// for select, 1 to 100 options after trimming, dropping empty ones and repeats; for text kinds,
// a maximum length, when given, from 1 to 2000; for numbers, a minimum not above the maximum;
// and a default that fits the field (custom_field_value.hpp). Members a kind does not use are
// cleared without complaint. The request's version and time stamp play no part.

#include <string>
#include <vector>

#include "ledger/ledger_template.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

inline constexpr std::size_t kMaxActiveFields = 50;
inline constexpr std::size_t kMaxLabelCharacters = 64;
inline constexpr std::size_t kMaxSelectOptions = 100;

qvd::Result<LedgerTemplate> next_ledger_template(const LedgerTemplate& stored, std::vector<CustomFieldDef> requested,
                                                 std::string updated_at);

}  // namespace zo::ledger
