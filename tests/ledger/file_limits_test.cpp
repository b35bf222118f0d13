// Every file the program writes and reads again holds one bound both ways: a change whose result
// its reader would refuse is refused with its text and leaves the file as it was, a ledger at
// its bound can still lose records, and the largest ledger, template and fingerprint names the
// program accepts make a backup that it restores.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "device/fingerprint_names.hpp"
#include "ledger/backup_export.hpp"
#include "ledger/backup_import.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/ledger_template_json.hpp"
#include "ledger/page_limits.hpp"
#include "ledger/record_store.hpp"
#include "ledger/record_text_limits.hpp"
#include "ledger/template_save.hpp"
#include "ledger_folder.hpp"
#include "support/file_size_limits.hpp"
#include "support/regular_file_read.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using testing::Medium;
using testing::repeated;
using testing::sample_record;

// The file's bytes, read by the program's own reader: the test's stream reader, built without
// optimisation, takes seconds over a ledger of 32 MiB.
std::string file_bytes(const std::filesystem::path& path) {
  auto text = support::read_regular_file(path, support::kMaxBackupFileBytes);
  EXPECT_TRUE(text.ok() && text->has_value()) << path;
  return text.ok() && text->has_value() ? std::move(**text) : std::string();
}

// Saves `records` as keys.json of exactly `size` bytes: the last record's memo takes up the room
// the others leave.
void save_ledger_of_size(const LedgerFolder& ledger, std::vector<RegisteredKeyRecord>& records, std::uintmax_t size) {
  ASSERT_TRUE(save_key_store(ledger.data_folder(), records).ok());
  const std::uintmax_t written = std::filesystem::file_size(ledger.keys_file());
  ASSERT_LE(written, size);
  records.back().memo += std::string(size - written, 'm');
  auto saved = save_key_store(ledger.data_folder(), records);
  ASSERT_TRUE(saved.ok()) << saved.error();
  ASSERT_EQ(std::filesystem::file_size(ledger.keys_file()), size);
}

// Records with memos of a megabyte: few enough to fill the ledger's bound quickly, and the
// largest backup for their size, since their compact text is hardly shorter than keys.json.
std::vector<RegisteredKeyRecord> records_with_large_memos() {
  std::vector<RegisteredKeyRecord> records;
  for (int index = 0; index < 32; ++index) {
    RegisteredKeyRecord record = sample_record(std::to_string(index));
    record.memo = std::string(1'000'000, 'm');
    records.push_back(std::move(record));
  }
  return records;
}

TEST(FileLimits, ARecordThatWouldTakeTheLedgerPastItsBoundIsRefusedAndDeletingStillWorks) {
  const LedgerFolder ledger(Medium::memory);
  std::vector<RegisteredKeyRecord> records = records_with_large_memos();
  save_ledger_of_size(ledger, records, support::kMaxLedgerFileBytes);
  const std::string at_the_bound = file_bytes(ledger.keys_file());
  const std::string refusal = "keys.json の書き込みに失敗しました: the file would be larger than 33554432 bytes";

  auto edited = change_key_record(ledger.data_folder(), "0", [](RegisteredKeyRecord& record, const LedgerFiles&) {
    record.memo += "x";
    return qvd::Result<void>();
  });
  ASSERT_FALSE(edited.ok());
  EXPECT_EQ(edited.error(), refusal);
  auto added = upsert_key_record(ledger.data_folder(), sample_record("new"));
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error(), refusal);
  EXPECT_TRUE(file_bytes(ledger.keys_file()) == at_the_bound) << "a refused change leaves the file as it was";

  auto removed = remove_key_records(ledger.data_folder(), "0");
  ASSERT_TRUE(removed.ok()) << removed.error();
  EXPECT_TRUE(*removed);
  auto keys = load_key_store(ledger.data_folder());
  ASSERT_TRUE(keys.ok()) << keys.error();
  EXPECT_EQ(keys->size(), 31u);
  EXPECT_TRUE(upsert_key_record(ledger.data_folder(), sample_record("new")).ok()) << "the room made takes a record";
}

struct BoundedFile {
  const char* name;
  std::function<qvd::Result<void>(const DataFolder&)> write_small;
  std::function<qvd::Result<void>(const DataFolder&)> write_past_the_bound;
  const char* refusal;
};

LedgerTemplate template_with_label(std::string label) {
  return LedgerTemplate{.version = 1, .fields = {CustomFieldDef{.id = "f", .label = std::move(label)}}};
}

const BoundedFile kBoundedFiles[] = {
    {"ledger_template.json",
     [](const DataFolder& folder) { return write_ledger_template(folder, template_with_label("label")); },
     [](const DataFolder& folder) {
       return write_ledger_template(folder, template_with_label(std::string(support::kMaxTemplateFileBytes, 'l')));
     },
     "台帳テンプレートの保存に失敗しました: the file would be larger than 1048576 bytes"},
    {"fingerprints.json", [](const DataFolder& folder) { return device::save_fingerprint_name(folder, "01", "thumb"); },
     [](const DataFolder& folder) {
       return device::save_fingerprint_name(folder, "02", std::string(support::kMaxFingerprintNamesFileBytes, 'n'));
     },
     "fingerprints.json の書き込みに失敗しました: the file would be larger than 1048576 bytes"},
};

TEST(FileLimits, TheTemplateAndTheFingerprintNamesRefuseToGrowPastTheirBounds) {
  for (const BoundedFile& file : kBoundedFiles) {
    SCOPED_TRACE(file.name);
    const LedgerFolder ledger;
    ASSERT_TRUE(file.write_small(ledger.data_folder()).ok());
    const std::string before = file_bytes(ledger.data() / file.name);
    auto written = file.write_past_the_bound(ledger.data_folder());
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), file.refusal);
    EXPECT_EQ(file_bytes(ledger.data() / file.name), before);
  }
}

// A record as full as the page lets a user make it, in Japanese text (three bytes a character).
RegisteredKeyRecord full_record(int index) {
  const std::string number = std::to_string(index);
  RegisteredKeyRecord record = sample_record("0b5f2c1e-8d4a-4f6b-9c3e-" + std::string(12 - number.size(), '0') + number);
  record.credential_id = std::string(128, 'a') + number;
  record.nickname = repeated("鍵", kMaxNicknameCharacters);
  record.memo = repeated("記", kMaxMemoCharacters);
  record.tags = {repeated("部", kMaxTagsCharacters / 2 - 1), repeated("課", kMaxTagsCharacters / 2)};
  record.updated_at = record.registered_at;
  return record;
}

std::vector<RegisteredKeyRecord> full_records(int count) {
  std::vector<RegisteredKeyRecord> records;
  for (int index = 0; index < count; ++index) records.push_back(full_record(index));
  return records;
}

TEST(FileLimits, TenThousandRecordsFilledToEveryTextLimitFitTheLedgerBound) {
  const RegisteredKeyRecord full = full_record(0);
  ASSERT_TRUE(check_record_texts({full.nickname, full.color_tag, full.memo, full.tags}).ok());
  auto text = write_key_store_json(full_records(10'000));
  ASSERT_TRUE(text.ok());
  EXPECT_LE(text->size(), support::kMaxLedgerFileBytes);
}

// A template of select fields with many long options, as large as its bound allows: the fields
// differ only in their ids, so the size of one tells how many fit.
LedgerTemplate template_near_its_bound() {
  // Stamped as a merge stamps the template it writes, so that the restored one is as large. Past
  // the active fields a save allows the rest are archived, as the template editor leaves them:
  // a merge takes only fields a save would take.
  LedgerTemplate ledger_template{.version = 1, .updated_at = "2026-01-02T03:04:05.123456789+00:00"};
  const auto add_field = [&] {
    const std::string id = "field-" + std::to_string(1000 + ledger_template.fields.size());
    CustomFieldDef field{.id = id,
                         .label = "項目 " + id,
                         .field_type = CustomFieldType::select,
                         .archived = ledger_template.fields.size() >= kMaxActiveFields};
    for (int option = 0; option < 100; ++option) field.options.push_back(repeated("選", 30) + std::to_string(option));
    ledger_template.fields.push_back(std::move(field));
  };
  const auto size = [&] { return write_ledger_template_json(ledger_template)->size(); };
  add_field();
  const std::size_t one = size();
  add_field();
  const std::size_t per_field = size() - one;
  while ((ledger_template.fields.size() + 1) * per_field + one - per_field <= support::kMaxTemplateFileBytes) add_field();
  EXPECT_LE(size(), support::kMaxTemplateFileBytes);
  EXPECT_GT(size() + per_field, support::kMaxTemplateFileBytes);
  return ledger_template;
}

// Fingerprint names as many as their bound allows: each entry's line counted as the file writes
// it ("\n  \"id\": \"name\"," with the closing brace's line instead of the last comma).
device::FingerprintNameMap names_near_their_bound() {
  device::FingerprintNameMap names;
  const std::string name = repeated("指", 40);
  std::uintmax_t size = 3;  // "{", "\n}"
  for (int index = 0;; ++index) {
    const std::string id = "template-" + std::to_string(index);
    const std::uintmax_t line = 3 + id.size() + 2 + 2 + name.size() + 2 + 1;
    if (size + line > support::kMaxFingerprintNamesFileBytes) break;
    size += line;
    names[id] = name;
  }
  return names;
}

TEST(FileLimits, ABackupOfEverythingAtItsBoundIsRestored) {
  const LedgerFolder ledger(Medium::memory);
  std::vector<RegisteredKeyRecord> records = records_with_large_memos();
  save_ledger_of_size(ledger, records, support::kMaxLedgerFileBytes);
  const LedgerTemplate ledger_template = template_near_its_bound();
  ASSERT_TRUE(write_ledger_template(ledger.data_folder(), ledger_template).ok());
  const device::FingerprintNameMap names = names_near_their_bound();
  ASSERT_TRUE(LedgerFiles(ledger.data_folder()).write_fingerprint_names(names).ok());

  const qvd::SecretText password("correct horse");
  auto backup = export_backup_password(ledger.data_folder(), password);
  ASSERT_TRUE(backup.ok()) << backup.error();
  EXPECT_LE(backup->size(), support::kMaxBackupFileBytes);
  EXPECT_GT(backup->size(), support::kMaxLedgerFileBytes) << "a backup is larger than the files it holds";
  EXPECT_TRUE(inspect_backup_file(*backup).ok());

  const LedgerFolder restored(Medium::memory);
  auto summary = import_backup_password(restored.data_folder(), *backup, password);
  ASSERT_TRUE(summary.ok()) << summary.error();
  EXPECT_EQ(summary->added_keys, records.size());
  EXPECT_TRUE(file_bytes(restored.keys_file()) == file_bytes(ledger.keys_file()));
  auto restored_names = device::load_fingerprint_names(restored.data_folder());
  ASSERT_TRUE(restored_names.ok()) << restored_names.error();
  EXPECT_EQ(*restored_names, names);
  auto restored_template = load_ledger_template(restored.data_folder());
  ASSERT_TRUE(restored_template.ok()) << restored_template.error();
  EXPECT_EQ(restored_template->fields, ledger_template.fields);
}

TEST(PageLimits, TheFrontEndsCopyIsWhatTheBackEndEnforces) {
  std::ifstream in(ZO_PAGE_LIMITS, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << ZO_PAGE_LIMITS;
  const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(committed, page_limits_json()) << "frontend/src/api/limits.json must be the back end's bounds as above";
}

}  // namespace
}  // namespace zo::ledger
