#pragma once
// keys.json and ledger_template.json, read and written only here (fingerprints.json too, for a
// change of all three files at once), under the ledger lock
// (support/ledger_lock.hpp). A change of a file is a read, a change of the value and a write, all under
// one hold of the lock, so that two commands changing the ledger at the same time both keep
// their change:
//
//   LedgerFiles files(data_folder);          // waits for the lock
//   auto keys = files.load_key_store();
//   if (!keys) return keys.failure();
//   …change *keys…
//   if (auto saved = files.save_key_store(*keys); !saved) return saved.failure();
//
// Never hold a LedgerFiles across a device request (a touch can take minutes): talk to the key
// first, then open one, read again and apply only your own change. The free functions below
// each do one operation under the lock.
//
// Files are replaced whole through a temporary file and a rename: a failed write leaves the old
// file as it was, and a process killed mid-write leaves the old file or the new one, never a
// mix. Each file has one size bound (support/file_size_limits.hpp) that its read and its write
// both hold: a change whose result would be larger is refused with the write's text ending in
// "the file would be larger than {limit} bytes", and the file stays as it was. A missing file
// reads as the empty ledger or the empty template and is not created by reading; the data
// folder is.

#include <vector>

#include "device/fingerprint_names.hpp"
#include "ledger/key_record.hpp"
#include "ledger/ledger_paths.hpp"
#include "ledger/ledger_template.hpp"
#include "qvd/result.hpp"
#include "support/ledger_lock.hpp"

namespace zo::ledger {

// Who words a failed save of keys.json.
enum class KeyStoreWording {
  // registration, identification, re-registration, record update and deletion:
  // "JSON シリアライズに失敗しました: {}", "keys.json の書き込みに失敗しました: {}"
  record_operation,
  // the backup merge: "JSON シリアライズ失敗: {}", "keys.json 書き込み失敗: {}"
  backup_merge,
};

class LedgerFiles {
 public:
  explicit LedgerFiles(DataFolder data_folder);

  // The records in file order. Fails with the path's text, "keys.json の読み込みに失敗しました: {}"
  // (unreadable, a folder, too large, not UTF-8) or "keys.json のパースに失敗しました: {}" (the
  // reader's description with line and column).
  qvd::Result<std::vector<RegisteredKeyRecord>> load_key_store() const;

  // Writes `keys` as the whole ledger, with version 1. Fails with a text worded as `wording`
  // says, or the path's text.
  qvd::Result<void> save_key_store(const std::vector<RegisteredKeyRecord>& keys,
                                   KeyStoreWording wording = KeyStoreWording::record_operation) const;

  // Fails with the path's text, "台帳テンプレートの読み込みに失敗しました: {}" or
  // "台帳テンプレートの解析に失敗しました: {}".
  qvd::Result<LedgerTemplate> load_ledger_template() const;

  // Fails with "JSON シリアライズに失敗しました: {}", the path's text or
  // "台帳テンプレートの保存に失敗しました: {}".
  qvd::Result<void> write_ledger_template(const LedgerTemplate& ledger_template) const;

  // fingerprints.json under the same hold (device/fingerprint_names.hpp, whose texts these answer).
  qvd::Result<device::FingerprintNameMap> load_fingerprint_names() const;
  qvd::Result<void> write_fingerprint_names(const device::FingerprintNameMap& names) const;

 private:
  DataFolder data_folder_;
  support::LedgerFilesLock lock_;
};

qvd::Result<std::vector<RegisteredKeyRecord>> load_key_store(const DataFolder& data_folder);
qvd::Result<void> save_key_store(const DataFolder& data_folder, const std::vector<RegisteredKeyRecord>& keys,
                                 KeyStoreWording wording = KeyStoreWording::record_operation);
qvd::Result<LedgerTemplate> load_ledger_template(const DataFolder& data_folder);
qvd::Result<void> write_ledger_template(const DataFolder& data_folder, const LedgerTemplate& ledger_template);

}  // namespace zo::ledger
