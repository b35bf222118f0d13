// Writing the ledger's files: a failed write leaves the old file and no stray file, a value
// JSON cannot hold writes nothing, the data folder's failures, and changes made at the same time
// by many threads all staying.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ledger/ledger_files.hpp"
#include "ledger_folder.hpp"
#include "support/ledger_lock.hpp"

namespace zo::ledger {
namespace {

using commands::testing::entry_count;
using commands::testing::FileSizeLimit;
using testing::LedgerFolder;
using testing::Medium;
using testing::read_bytes;
using testing::sample_record;
using testing::write_bytes;

// The tests change only copies of this one-field template: one writes its field twice, another
// spoils the default value.
const LedgerTemplate kTemplate{.version = 1, .fields = {CustomFieldDef{.id = "f", .label = "L"}}};

TEST(LedgerFileWrites, AFailedWriteLeavesTheOldFiles) {
  const LedgerFolder ledger;
  // The stored ledger holds one record and the stored template one field, while the writes under
  // the limit carry two of each. Old and new bytes therefore differ, and the comparisons at the
  // end would notice a replaced file.
  ASSERT_TRUE(save_key_store(ledger.data_folder(), {sample_record("old")}).ok());
  ASSERT_TRUE(write_ledger_template(ledger.data_folder(), kTemplate).ok());
  const std::string old_keys = read_bytes(ledger.keys_file());
  const std::string old_template = read_bytes(ledger.template_file());
  const std::vector<RegisteredKeyRecord> more = {sample_record("old"), sample_record("new")};
  qvd::Result<void> saved, merged, written;
  {
    // The limit lasts for this block alone, so the files are read back and the folder counted
    // without it. 64 bytes is too few for even one record: its AAGUID and two times take 36 + 25 +
    // 25 = 86 characters. The results are declared outside the block to outlive it.
    const FileSizeLimit limit(64);
    saved = save_key_store(ledger.data_folder(), more);
    // The wording argument changes only the lead-in of the message; the system's reason after the
    // colon is the same for both.
    merged = save_key_store(ledger.data_folder(), more, KeyStoreWording::backup_merge);
    written = write_ledger_template(ledger.data_folder(),
                                    LedgerTemplate{.fields = {kTemplate.fields[0], kTemplate.fields[0]}});
  }
  EXPECT_EQ(saved.error(), "keys.json の書き込みに失敗しました: File too large");
  EXPECT_EQ(merged.error(), "keys.json 書き込み失敗: File too large");
  EXPECT_EQ(written.error(), "台帳テンプレートの保存に失敗しました: File too large");
  EXPECT_EQ(read_bytes(ledger.keys_file()), old_keys);
  EXPECT_EQ(read_bytes(ledger.template_file()), old_template);
  // The two files and the ledger lock's file: no temporary file is left.
  EXPECT_EQ(entry_count(ledger.data()), 3u);
  EXPECT_TRUE(std::filesystem::exists(ledger.data() / support::kLedgerLockFileName));
}

TEST(LedgerFileWrites, TextThatIsNotUtf8IsNotWritten) {
  const LedgerFolder ledger;
  RegisteredKeyRecord broken = sample_record("1");
  // 0xC3 opens a two-byte UTF-8 sequence and needs a byte from 0x80 to 0xBF next; 0x28 is a plain
  // "(", so the sequence is broken.
  broken.nickname = "\xC3\x28";
  EXPECT_EQ(save_key_store(ledger.data_folder(), {broken}).error(),
            "JSON シリアライズに失敗しました: invalid UTF-8 in a string");
  EXPECT_EQ(save_key_store(ledger.data_folder(), {broken}, KeyStoreWording::backup_merge).error(),
            "JSON シリアライズ失敗: invalid UTF-8 in a string");
  LedgerTemplate broken_template = kTemplate;
  // 0xFF occurs nowhere in valid UTF-8, so this one byte is enough to spoil the template.
  broken_template.fields[0].default_value = "\xFF";
  EXPECT_EQ(write_ledger_template(ledger.data_folder(), broken_template).error(),
            "JSON シリアライズに失敗しました: invalid UTF-8 in a string");
  // LedgerFolder makes only the root, and the data folder comes with a first successful save. Its
  // absence after three refusals shows that the text is turned down before anything is created on
  // the disk.
  EXPECT_FALSE(std::filesystem::exists(ledger.data()));
}

TEST(LedgerFileWrites, TheDataFolderFailsWithItsOwnTexts) {
  const LedgerFolder ledger;
  write_bytes(ledger.root() / "plain-file", "");
  // The path leads through a regular file, so the folder is known but cannot be created, which
  // gives the system's "Not a directory". The empty DataFolder() in the loop covers the other
  // case, where no folder is known at all.
  const DataFolder under_a_file = [&]() -> qvd::Result<std::filesystem::path> {
    return ledger.root() / "plain-file" / "data";
  };
  for (const DataFolder& folder : {DataFolder(), under_a_file}) {
    const std::string expected = folder ? "アプリデータディレクトリの作成に失敗しました: Not a directory"
                                        : "アプリデータディレクトリの取得に失敗しました: no data folder is known";
    // Loads are held to the same text as saves: a folder failure comes before any file is touched,
    // so no message about keys.json or the template takes its place.
    EXPECT_EQ(load_key_store(folder).error(), expected);
    EXPECT_EQ(save_key_store(folder, {}).error(), expected);
    EXPECT_EQ(load_ledger_template(folder).error(), expected);
    EXPECT_EQ(write_ledger_template(folder, kTemplate).error(), expected);
  }
}

TEST(LedgerFileWrites, TheDataFolderIsCreatedForTheUserAlone) {
  const LedgerFolder ledger;
  // An empty ledger still produces a keys.json, whose mode is checked below. The folder does not
  // exist yet, so this save also creates it, and 0700 is the mode the program gave it.
  ASSERT_TRUE(save_key_store(ledger.data_folder(), {}).ok());
  ASSERT_TRUE(write_ledger_template(ledger.data_folder(), kTemplate).ok());
  EXPECT_EQ(commands::testing::permission_bits(ledger.data()), 0700u);
  EXPECT_EQ(commands::testing::permission_bits(ledger.keys_file()), 0600u);
  EXPECT_EQ(commands::testing::permission_bits(ledger.template_file()), 0600u);
}

// Each thread edits its own record 1,000 times, each edit a read, a change and a write of the
// whole ledger: none of the 8,000 edits may be lost to another thread's write.
TEST(LedgerFileWrites, EditsMadeAtTheSameTimeAllStay) {
  constexpr int kThreads = 8;
  constexpr int kEditsEach = 1000;
  const LedgerFolder ledger(Medium::memory);
  std::vector<RegisteredKeyRecord> records;
  // Each thread has a record to itself, so a count below 1,000 can only mean that a write from
  // another thread put back an older state of that record.
  for (int thread = 0; thread < kThreads; ++thread) records.push_back(sample_record(std::to_string(thread)));
  ASSERT_TRUE(save_key_store(ledger.data_folder(), records).ok());

  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // The id is computed here and kept by value, since the loop variable moves on while the thread
    // runs. The ledger can be held by reference because all threads are joined before it is
    // destroyed.
    threads.emplace_back([&ledger, id = std::to_string(thread)] {
      for (int edit = 0; edit < kEditsEach; ++edit) {
        // The load and the save of one edit must go through the same LedgerFiles. With separate
        // calls, two threads could both read the ledger, and the second save would wipe out the
        // edit of the first. Making a new one for each edit lets the threads take turns.
        const LedgerFiles files(ledger.data_folder());
        auto keys = files.load_key_store();
        // A failed assertion returns from this lambda only: this thread stops editing, and the
        // others go on.
        ASSERT_TRUE(keys.ok()) << keys.error();
        for (RegisteredKeyRecord& key : *keys) {
          if (key.id != id) continue;
          // The sample record has no custom fields, so the first access inserts a null, which
          // becomes 1. Later edits read the number back from the file and add one, ending at
          // 1,000.
          nlohmann::json& count = key.custom_fields["edits"];
          count = count.is_null() ? 1 : count.get<int>() + 1;
        }
        ASSERT_TRUE(files.save_key_store(*keys).ok());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  auto keys = load_key_store(ledger.data_folder());
  ASSERT_TRUE(keys.ok()) << keys.error();
  ASSERT_EQ(keys->size(), static_cast<std::size_t>(kThreads));
  for (const RegisteredKeyRecord& key : *keys) EXPECT_EQ(key.custom_fields.at("edits"), kEditsEach) << key.id;
}

}  // namespace
}  // namespace zo::ledger
