// Node's own crypto as an independent peer of the backup format (tests/data/backup_peer.mjs):
// a backup this program exports opens there to the ledger it holds, and a backup sealed there
// imports here.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "ledger/backup_export.hpp"
#include "ledger/backup_import.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/ledger_folder.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;

constexpr const char* kPeer = ZO_TEST_DATA_DIR "/backup_peer.mjs";
constexpr const char* kPassword = "パスワード with blanks ";

struct PeerRun {
  int status = -1;
  std::string output;
};

// Runs the peer with its arguments quoted for the shell (none of the tests' holds a quote).
PeerRun run_peer(const std::string& mode, const std::filesystem::path& file) {
  const std::string command = "node '" + std::string(kPeer) + "' " + mode + " '" + file.string() + "' '" + kPassword + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  PeerRun run;
  if (!pipe) return run;
  char buffer[4096];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe.get())) run.output.append(buffer, read);
  run.status = ::pclose(pipe.release());
  return run;
}

std::vector<RegisteredKeyRecord> ledger_with_every_member() {
  RegisteredKeyRecord first = testing::sample_record("11111111-2222-4333-8444-555555555555");
  first.nickname = "経理部のキー \"1\"";
  first.memo = "line 1\nline 2";
  first.updated_at = "2026-02-03T04:05:06.123+00:00";
  first.custom_fields = {{"asset", 1234.5}, {"delivered", "2026-01-15"}, {"spare", true}};
  RegisteredKeyRecord second = testing::sample_record("second");
  second.protocol = "u2f";
  return {first, second};
}

class NodePeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Node is not installed";
  }
};

TEST_F(NodePeer, OurBackupOpensThere) {
  const LedgerFolder folder;
  ASSERT_TRUE(save_key_store(folder.data_folder(), ledger_with_every_member()).ok());
  const auto backup = export_backup_password(folder.data_folder(), qvd::SecretText(kPassword));
  ASSERT_TRUE(backup.ok()) << backup.error();
  testing::write_bytes(folder.root() / "ours.zevrin", *backup);

  const PeerRun opened = run_peer("open", folder.root() / "ours.zevrin");
  ASSERT_EQ(opened.status, 0) << opened.output;
  const auto payload = deserialize_backup_payload(opened.output);
  ASSERT_TRUE(payload.ok()) << payload.error();
  EXPECT_EQ(payload->keys, ledger_with_every_member());
}

TEST_F(NodePeer, TheirBackupImportsHere) {
  const LedgerFolder folder;
  const auto payload = serialize_backup_payload(
      BackupPayload{.exported_at = "2026-05-06T07:08:09+00:00", .keys = ledger_with_every_member(),
                    .fingerprint_names = {{"0a", "右手の親指"}}});
  ASSERT_TRUE(payload.ok());
  testing::write_bytes(folder.root() / "payload.json", *payload);

  const PeerRun sealed = run_peer("seal", folder.root() / "payload.json");
  ASSERT_EQ(sealed.status, 0) << sealed.output;
  const auto summary = import_backup_password(folder.data_folder(), sealed.output, qvd::SecretText(kPassword));
  ASSERT_TRUE(summary.ok()) << summary.error();
  EXPECT_EQ(summary->added_keys, 2u);
  EXPECT_EQ(summary->imported_fingerprints, 1u);
  EXPECT_EQ(*load_key_store(folder.data_folder()), ledger_with_every_member());
}

}  // namespace
}  // namespace zo::ledger
