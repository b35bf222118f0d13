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

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger_template.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

inline constexpr std::size_t kMaxActiveFields = 50;
inline constexpr std::size_t kMaxLabelCharacters = 64;
inline constexpr std::size_t kMaxSelectOptions = 100;

// The checks above, one field after another, each field checked against those accepted before
// it (ids, active labels and their count) and against `stored` (kinds). The backup merge runs
// the fields it appends through them, so that a merged template is one a save accepts.
class TemplateFieldChecks {
 public:
  explicit TemplateFieldChecks(const LedgerTemplate& stored) : stored_(stored) {}

  // Cleans the field as a save stores it and checks it; once it passes, it counts as accepted.
  qvd::Result<void> accept(CustomFieldDef& field);
  // Counts a field as accepted without checking it: one the template already holds.
  void count_in(const CustomFieldDef& field);

  bool has_id(std::string_view id) const { return ids_.contains(id); }
  // Compared trimmed and lower-cased.
  bool has_active_label(std::string_view label) const;

 private:
  const LedgerTemplate& stored_;
  std::set<std::string, std::less<>> ids_;
  std::set<std::string, std::less<>> active_labels_;  // trimmed, lower-cased
  std::size_t active_count_ = 0;
};

qvd::Result<LedgerTemplate> next_ledger_template(const LedgerTemplate& stored, std::vector<CustomFieldDef> requested,
                                                 std::string updated_at);

}  // namespace zo::ledger
