// The backup commands through the dispatcher on software keys: a security-key backup made on
// one key opens on that key and restores the ledger into an empty profile, but not on another
// key; a password backup round-trips; a backup is saved only where the save dialog answered.

#include <gtest/gtest.h>

#include "ledger_fixture.hpp"
#include "platform/user_file_grants.hpp"
#include "shell/commands_temp_folder.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using softkey::KeyConfig;

class BackupCommands : public LedgerCommandTest {
 protected:
  void fill_ledger() {
    auto first = foreign_record("11111111-1111-4111-8111-111111111111", "aa01");
    first.memo = "金庫の二段目";
    store({first, foreign_record("22222222-2222-4222-8222-222222222222", "aa02", "u2f")});
  }

  // Empties the profile: the import must bring the ledger back by itself.
  void empty_profile() { std::filesystem::remove_all(root_ / "data"); }
};

TEST_F(BackupCommands, SecurityKeyBackupRestoresTheLedgerOnTheSameKeyOnly) {
  fill_ledger();
  const auto ledger = stored();
  auto& key = plug(KeyConfig::ctap21().with_pin("1234"));
  key.touch();
  key.touch();
  const Json backup = answer("export_backup_hmac", {{"pin", "1234"}});
  ASSERT_TRUE(backup.is_string());
  EXPECT_EQ(requests(), (std::vector<std::string>{"deriveHmacSecretForBackup"}));
  const Json info = answer("inspect_backup_file", {{"backupContent", backup}});
  EXPECT_EQ(info["encryptionMethod"], "hmac-secret");
  EXPECT_EQ(info["hasCredentialId"], true);

  empty_profile();
  key.touch();
  const Json summary = answer("import_backup_hmac", {{"backupContent", backup}, {"pin", "1234"}});
  EXPECT_EQ(summary.dump(), R"({"importedKeysCount":2,"addedKeysCount":2,"updatedKeysCount":0,)"
                            R"("keptNewerKeysCount":0,"importedFingerprintsCount":0,"leftOutTemplateFields":[]})");
  EXPECT_EQ(stored(), ledger);

  keys_.unplug(kPath);
  auto& other = plug(KeyConfig::ctap21().with_pin("1234"));
  other.touch();
  EXPECT_TRUE(refusal("import_backup_hmac", {{"backupContent", backup}, {"pin", "1234"}}).starts_with("NO_CREDENTIALS: "));
}

TEST_F(BackupCommands, PasswordBackupRoundTripsAndAWrongPasswordChangesNothing) {
  fill_ledger();
  const auto ledger = stored();
  const Json backup = answer("export_backup_password", {{"password", "pass word"}});
  empty_profile();
  EXPECT_EQ(refusal("import_backup_password", {{"backupContent", backup}, {"password", "pass"}}),
            "復号に失敗しました。パスワードまたはセキュリティキーが一致しません。");
  EXPECT_FALSE(std::filesystem::exists(keys_file()));
  EXPECT_EQ(answer("import_backup_password", {{"backupContent", backup}, {"password", "pass word"}})["addedKeysCount"], 2);
  EXPECT_EQ(stored(), ledger);
  EXPECT_TRUE(requests().empty());
}

TEST_F(BackupCommands, SavesOnlyWhereTheSaveDialogAnswered) {
  const std::string chosen = (root_ / "new folder" / "office.zevrin").string();
  EXPECT_EQ(refusal("save_backup_file", {{"filePath", chosen}, {"content", "{}"}}),
            "バックアップファイルの保存に失敗しました (" + chosen + "): 保存ダイアログで選ばれた場所ではありません");
  zo::platform::process_user_file_grants().allow_writing(chosen);
  EXPECT_EQ(answer("save_backup_file", {{"filePath", chosen}, {"content", "{\"a\": 1}"}}), nullptr);
  EXPECT_EQ(zo::commands::testing::read_bytes(chosen), "{\"a\": 1}");
  EXPECT_TRUE(zo::platform::process_user_file_grants().was_written(chosen));
}

}  // namespace
}  // namespace pipeline_test
