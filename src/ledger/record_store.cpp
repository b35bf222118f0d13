#include "ledger/record_store.hpp"

#include <algorithm>

namespace zo::ledger {
namespace {

using Records = std::vector<RegisteredKeyRecord>;

Records::iterator with_id(Records& records, std::string_view id) {
  return std::find_if(records.begin(), records.end(), [&](const RegisteredKeyRecord& r) { return r.id == id; });
}

}  // namespace

qvd::Result<RegisteredKeyRecord> upsert_key_record(const DataFolder& data_folder, const RegisteredKeyRecord& record) {
  const LedgerFiles files(data_folder);
  auto records = files.load_key_store();
  if (!records) return records.failure();
  auto match = with_id(*records, record.id);
  if (match == records->end()) {
    match = std::find_if(records->begin(), records->end(),
                         [&](const RegisteredKeyRecord& r) { return r.credential_id == record.credential_id; });
  }
  if (match == records->end()) {
    records->push_back(record);
  } else {
    *match = record;
  }
  if (auto saved = files.save_key_store(*records); !saved) return saved.failure();
  return record;
}

qvd::Result<std::optional<RegisteredKeyRecord>> change_key_record(const DataFolder& data_folder, std::string_view id,
                                                                  const RecordChange& change) {
  const LedgerFiles files(data_folder);
  auto records = files.load_key_store();
  if (!records) return records.failure();
  const auto match = with_id(*records, id);
  if (match == records->end()) return std::optional<RegisteredKeyRecord>();
  if (auto changed = change(*match, files); !changed) return changed.failure();
  if (auto saved = files.save_key_store(*records); !saved) return saved.failure();
  return std::optional<RegisteredKeyRecord>(*match);
}

qvd::Result<bool> remove_key_records(const DataFolder& data_folder, std::string_view id) {
  const LedgerFiles files(data_folder);
  auto records = files.load_key_store();
  if (!records) return records.failure();
  if (std::erase_if(*records, [&](const RegisteredKeyRecord& r) { return r.id == id; }) == 0) return false;
  if (auto saved = files.save_key_store(*records); !saved) return saved.failure();
  return true;
}

}  // namespace zo::ledger
