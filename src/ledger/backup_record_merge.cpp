/*
 * Merges backup records into a local list, using an index from ids and anchors to places in that
 * list. For each backup record the index gives the place to compare with, the edit times pick the
 * outcome, and the index is brought up to date whenever a record is appended or replaced. List and
 * index must change together, because later backup records are matched against the result of
 * earlier ones.
 */
#include "ledger/backup_record_merge.hpp"

#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "ledger/time_order.hpp"

namespace zo::ledger {
namespace {

const std::string& edit_time(const RegisteredKeyRecord& record) {
  return record.updated_at ? *record.updated_at : record.registered_at;
}

// Where each id and each anchor stands in the working list, so that a backup of thousands of
// records is matched without scanning the list for each one. A replaced record moves its
// place from its old id and anchor to the new ones.
class RecordIndex {
 public:
  explicit RecordIndex(const std::vector<RegisteredKeyRecord>& records) {
    for (std::size_t place = 0; place < records.size(); ++place) add(records[place], place);
  }

  void add(const RegisteredKeyRecord& record, std::size_t place) {
    by_id_[record.id].insert(place);
    by_anchor_[record.credential_id].insert(place);
  }

  // Looks the place up under the record's present id and anchor, so it must run while the record
  // still holds the values it was added with. A set may be left empty, which first() treats as no
  // match.
  void remove(const RegisteredKeyRecord& record, std::size_t place) {
    by_id_[record.id].erase(place);
    by_anchor_[record.credential_id].erase(place);
  }

  // The first record with `record`'s id or anchor.
  std::optional<std::size_t> first_match(const RegisteredKeyRecord& record) const {
    // Id and anchor can point at different records, and the earlier place wins: with id 2 at place
    // 1 and the anchor at place 0, the match is place 0.
    const std::optional<std::size_t> by_id = first(by_id_, record.id);
    const std::optional<std::size_t> by_anchor = first(by_anchor_, record.credential_id);
    if (by_id && by_anchor) return std::min(*by_id, *by_anchor);
    return by_id ? by_id : by_anchor;
  }

  bool id_held_elsewhere(const std::string& id, std::size_t place) const {
    const auto found = by_id_.find(id);
    if (found == by_id_.end()) return false;
    // The place itself is discounted: places {0, 3} asked about 0 give 2 > 1, so the id is held
    // elsewhere, while {0} alone gives 1 > 1, so it is not.
    return found->second.size() > (found->second.contains(place) ? 1u : 0u);
  }

 private:
  using Places = std::unordered_map<std::string, std::set<std::size_t>>;

  static std::optional<std::size_t> first(const Places& places, const std::string& key) {
    const auto found = places.find(key);
    if (found == places.end() || found->second.empty()) return std::nullopt;
    return *found->second.begin();
  }

  Places by_id_;
  Places by_anchor_;
};

// Nickname, colour, memo and tags are overwritten even by empty values, but custom fields are
// merged: local {a: 1, b: 2} with backup {b: 3} becomes {a: 1, b: 3}.
void take_descriptive_fields(RegisteredKeyRecord& local, RegisteredKeyRecord& backup) {
  local.nickname = std::move(backup.nickname);
  local.color_tag = std::move(backup.color_tag);
  local.memo = std::move(backup.memo);
  local.tags = std::move(backup.tags);
  for (auto& [id, value] : backup.custom_fields) local.custom_fields.insert_or_assign(id, std::move(value));
}

}  // namespace

RecordMergeCounts merge_records(std::vector<RegisteredKeyRecord>& local, std::vector<RegisteredKeyRecord> backup) {
  RecordMergeCounts counts;
  RecordIndex index(local);
  local.reserve(local.size() + backup.size());
  for (RegisteredKeyRecord& record : backup) {
    const std::optional<std::size_t> match = index.first_match(record);
    if (!match) {
      // Indexed before the move empties the record; the list's size is the place push_back is
      // about to fill.
      index.add(record, local.size());
      local.push_back(std::move(record));
      ++counts.added;
      continue;
    }
    RegisteredKeyRecord& kept = local[*match];
    // Copied out now, since either record may be moved from below; on a tie the local text stays.
    std::string last_connected = compare_time_texts(record.last_connected_at, kept.last_connected_at) > 0
                                     ? record.last_connected_at
                                     : kept.last_connected_at;
    const std::strong_ordering edits = compare_time_texts(edit_time(record), edit_time(kept));
    if (edits > 0) {
      if (index.id_held_elsewhere(record.id, *match)) record.id = kept.id;
      // The old id and anchor must leave the index before the assignment overwrites them, or stale
      // places would match later records.
      index.remove(kept, *match);
      kept = std::move(record);
      index.add(kept, *match);
      ++counts.updated;
    } else if (edits < 0) {
      ++counts.kept_newer;
    } else {
      take_descriptive_fields(kept, record);
      ++counts.updated;
    }
    kept.last_connected_at = std::move(last_connected);
  }
  return counts;
}

}  // namespace zo::ledger
