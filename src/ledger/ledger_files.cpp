/*
 * Loads and saves the ledger's files while a LedgerFiles object holds the lock. A load goes from
 * path to bounded read to parse, and a save from serializing to path to size check to atomic
 * write, each step putting its own lead-in before the error. The free functions open a LedgerFiles
 * for a single operation.
 */
#include "ledger/ledger_files.hpp"

#include <cstdint>
#include <span>

#include <fmt/format.h>

#include "ledger/key_store_reader.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_file_read.hpp"
#include "ledger/ledger_template_json.hpp"
#include "support/atomic_file.hpp"
#include "support/file_size_limits.hpp"

namespace zo::ledger {
namespace {

// Format strings chosen at run time, hence fmt::runtime at their use: the compiler does not check
// them, so each must keep exactly one {}.
struct SaveTexts {
  const char* serialization;
  const char* write;
};

SaveTexts key_store_save_texts(KeyStoreWording wording) {
  if (wording == KeyStoreWording::backup_merge) return {"JSON シリアライズ失敗: {}", "keys.json 書き込み失敗: {}"};
  return {"JSON シリアライズに失敗しました: {}", "keys.json の書き込みに失敗しました: {}"};
}

// Writes `text` unless it is larger than the file's reader accepts: a file that cannot be read
// again would lock every command out of it, and with it the user.
qvd::Result<void> write_text(const std::filesystem::path& path, const std::string& text, std::uintmax_t limit) {
  // Checked before the file is touched. Callers pass the same limit constant that the matching
  // load uses; the two must change together.
  if (auto fits = support::check_written_size(text.size(), limit); !fits) return fits;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return support::write_file_atomically(path, std::span(bytes, text.size()), support::LinkAtTarget::write_through);
}

}  // namespace

// `lock_` is built from the member, as the parameter has been moved from by then. This relies on
// `data_folder_` being declared before `lock_`.
LedgerFiles::LedgerFiles(DataFolder data_folder)
    : data_folder_(std::move(data_folder)), lock_(support::lock_ledger_files(data_folder_)) {}

qvd::Result<std::vector<RegisteredKeyRecord>> LedgerFiles::load_key_store() const {
  auto path = key_store_path(data_folder_);
  // Passed on without a lead-in, because the path's error already carries its own.
  if (!path) return path.failure();
  auto text = read_ledger_file(*path, support::kMaxLedgerFileBytes);
  if (!text) return qvd::fail(fmt::format("keys.json の読み込みに失敗しました: {}", text.error()));
  // No file is an empty ledger, not a failure.
  if (!*text) return std::vector<RegisteredKeyRecord>();
  auto file = read_key_store_json(**text);
  if (!file) return qvd::fail(fmt::format("keys.json のパースに失敗しました: {}", file.error()));
  // The file's version is dropped here. The move is needed because returning a member of `file`
  // would otherwise copy the records.
  return std::move(file->keys);
}

qvd::Result<void> LedgerFiles::save_key_store(const std::vector<RegisteredKeyRecord>& keys,
                                              KeyStoreWording wording) const {
  const SaveTexts texts = key_store_save_texts(wording);
  // Serialized before the path is asked for, so records that cannot be written as JSON fail with
  // keys.json untouched.
  auto text = write_key_store_json(keys);
  if (!text) return qvd::fail(fmt::format(fmt::runtime(texts.serialization), text.error()));
  auto path = key_store_path(data_folder_);
  if (!path) return path.failure();
  if (auto written = write_text(*path, *text, support::kMaxLedgerFileBytes); !written) {
    return qvd::fail(fmt::format(fmt::runtime(texts.write), written.error()));
  }
  return {};
}

qvd::Result<LedgerTemplate> LedgerFiles::load_ledger_template() const {
  auto path = ledger_template_path(data_folder_);
  if (!path) return path.failure();
  auto text = read_ledger_file(*path, support::kMaxTemplateFileBytes);
  if (!text) return qvd::fail(fmt::format("台帳テンプレートの読み込みに失敗しました: {}", text.error()));
  // A missing file gives the default template, whose version is 0.
  if (!*text) return LedgerTemplate();
  auto ledger_template = read_ledger_template_json(**text);
  if (!ledger_template) {
    return qvd::fail(fmt::format("台帳テンプレートの解析に失敗しました: {}", ledger_template.error()));
  }
  return ledger_template;
}

// Writes the template as given: the version and `updated_at` are not changed here, so the caller
// sets them first.
qvd::Result<void> LedgerFiles::write_ledger_template(const LedgerTemplate& ledger_template) const {
  auto text = write_ledger_template_json(ledger_template);
  if (!text) return qvd::fail(fmt::format("JSON シリアライズに失敗しました: {}", text.error()));
  auto path = ledger_template_path(data_folder_);
  if (!path) return path.failure();
  if (auto written = write_text(*path, *text, support::kMaxTemplateFileBytes); !written) {
    return qvd::fail(fmt::format("台帳テンプレートの保存に失敗しました: {}", written.error()));
  }
  return {};
}

qvd::Result<device::FingerprintNameMap> LedgerFiles::load_fingerprint_names() const {
  // Relies on the hold that `lock_` keeps for as long as this object lives.
  return device::load_fingerprint_names_held(data_folder_);
}

qvd::Result<void> LedgerFiles::write_fingerprint_names(const device::FingerprintNameMap& names) const {
  return device::write_fingerprint_names_held(data_folder_, names);
}

qvd::Result<std::vector<RegisteredKeyRecord>> load_key_store(const DataFolder& data_folder) {
  // The temporary keeps the lock until the result is made, then lets go. A load followed by a save
  // through these free functions is two holds, and a change made between them would be
  // overwritten; use one LedgerFiles for that.
  return LedgerFiles(data_folder).load_key_store();
}

qvd::Result<void> save_key_store(const DataFolder& data_folder, const std::vector<RegisteredKeyRecord>& keys,
                                 KeyStoreWording wording) {
  return LedgerFiles(data_folder).save_key_store(keys, wording);
}

qvd::Result<LedgerTemplate> load_ledger_template(const DataFolder& data_folder) {
  return LedgerFiles(data_folder).load_ledger_template();
}

qvd::Result<void> write_ledger_template(const DataFolder& data_folder, const LedgerTemplate& ledger_template) {
  return LedgerFiles(data_folder).write_ledger_template(ledger_template);
}

}  // namespace zo::ledger
