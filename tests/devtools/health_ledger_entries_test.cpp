// What the health check is told of the ledger: every record in file order, and an empty ledger,
// with the failure logged, when keys.json cannot be read.

#include <gtest/gtest.h>

#include "app_log/log_fixture.hpp"
#include "devtools/health_check_command.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_folder.hpp"

namespace {

using zo::devtools::read_health_ledger_entries;
using zo::ledger::testing::LedgerFolder;
using zo::ledger::testing::sample_record;

// Checks read_health_ledger_entries against a temporary ledger folder that each test fills, leaves
// without a file or damages. A missing and a damaged ledger both give an empty list, so the log
// text is what tells them apart.
class HealthLedgerEntries : public zo::app_log::testing::AppLogTest {};

TEST_F(HealthLedgerEntries, CopiesFiveMembersOfEveryRecordInFileOrder) {
  LedgerFolder ledger;
  auto u2f = sample_record("b");
  // The second record gets its own protocol, so the check on entries[1] shows both the order and
  // the copied member.
  u2f.protocol = "u2f";
  std::filesystem::create_directories(ledger.data());
  zo::app_log::testing::write_file(ledger.keys_file(), *zo::ledger::write_key_store_json({sample_record("a"), u2f}));
  const auto entries = read_health_ledger_entries(ledger.data_folder());
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, "a");
  EXPECT_EQ(entries[0].credential_id, "c0ffeea");
  EXPECT_EQ(entries[0].nickname, "key a");
  EXPECT_EQ(entries[0].aaguid, sample_record("a").aaguid);
  EXPECT_EQ(entries[1].protocol, "u2f");
}

TEST_F(HealthLedgerEntries, AMissingLedgerIsEmptyAndNotAFailure) {
  LedgerFolder ledger;
  EXPECT_TRUE(read_health_ledger_entries(ledger.data_folder()).empty());
  // A ledger that does not exist yet is a normal state, so nothing about a failed load may reach
  // the log.
  EXPECT_EQ(log_text().find("Load key ledger failed"), std::string::npos);
}

TEST_F(HealthLedgerEntries, ADamagedLedgerIsEmptyAndLogged) {
  LedgerFolder ledger;
  std::filesystem::create_directories(ledger.data());
  // The text opens an object and then breaks the syntax, so the file exists but cannot be parsed.
  zo::app_log::testing::write_file(ledger.keys_file(), "{ not json");
  EXPECT_TRUE(read_health_ledger_entries(ledger.data_folder()).empty());
  EXPECT_NE(log_text().find("Load key ledger failed: "), std::string::npos) << log_text();
}

}  // namespace
