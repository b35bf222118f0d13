// Several programs changing one ledger folder at the same time lose none of each other's
// changes: four processes each make 250 changes (memo edits of their own record, records added
// and deleted again, fields added to the template, fingerprint names saved) through the same
// read-change-write the commands use, and the folder then holds every one of them.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/fingerprint_names.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger_folder.hpp"
#include "support/atomic_file.hpp"
#include "support/ledger_lock.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using testing::Medium;
using testing::sample_record;

constexpr int kPrograms = 4;
constexpr int kChanges = 250;
// Of every five changes, four edit the memo and one adds a record and deletes it again; every
// tenth change also names a fingerprint, and another tenth also saves the template with a field
// of its own.
constexpr int kMemoEdits = kChanges / 5 * 4;
constexpr int kNamesSaved = kChanges / 10;
constexpr int kTemplateSaves = kChanges / 10;

std::string own_record(int program) { return "record-" + std::to_string(program); }

bool change_keys(const DataFolder& data_folder, auto change) {
  LedgerFiles files(data_folder);
  auto keys = files.load_key_store();
  if (!keys) return false;
  change(*keys);
  return files.save_key_store(*keys).ok();
}

bool add_template_field(const DataFolder& data_folder, const std::string& id) {
  LedgerFiles files(data_folder);
  auto ledger_template = files.load_ledger_template();
  if (!ledger_template) return false;
  ledger_template->fields.push_back(CustomFieldDef{.id = id, .label = id});
  ledger_template->version += 1;
  return files.write_ledger_template(*ledger_template).ok();
}

std::string change_name(const char* kind, int program, int change) {
  return std::string(kind) + "-" + std::to_string(program) + "-" + std::to_string(change);
}

bool make_change(const DataFolder& data_folder, int program, int change) {
  if (change % 10 == 4 && !add_template_field(data_folder, change_name("field", program, change))) return false;
  if (change % 10 == 9) {
    const std::string id = change_name("template", program, change);
    if (!device::save_fingerprint_name(data_folder, id, "finger").ok()) return false;
  }
  if (change % 5 != 4) {
    return change_keys(data_folder, [&](std::vector<RegisteredKeyRecord>& keys) {
      for (auto& record : keys) {
        if (record.id == own_record(program)) record.memo += "x";
      }
    });
  }
  const std::string passing = change_name("passing", program, change);
  return change_keys(data_folder, [&](auto& keys) { keys.push_back(sample_record(passing)); }) &&
         change_keys(data_folder, [&](auto& keys) {
           std::erase_if(keys, [&](const RegisteredKeyRecord& record) { return record.id == passing; });
         });
}

// The child's whole life: its changes, then an end without running anything of the test
// program's.
[[noreturn]] void change_in_turn(const DataFolder& data_folder, int program) {
  for (int change = 0; change < kChanges; ++change) {
    if (!make_change(data_folder, program, change)) ::_exit(1);
  }
  ::_exit(0);
}

TEST(ProgramsSharingAFolder, KeepEveryChangeOfEachOther) {
  const LedgerFolder ledger(Medium::memory);
  std::vector<RegisteredKeyRecord> start;
  for (int program = 0; program < kPrograms; ++program) {
    RegisteredKeyRecord record = sample_record(own_record(program));
    record.memo.clear();
    start.push_back(std::move(record));
  }
  ASSERT_TRUE(save_key_store(ledger.data_folder(), start).ok());

  std::vector<pid_t> programs;
  for (int program = 0; program < kPrograms; ++program) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) change_in_turn(ledger.data_folder(), program);
    programs.push_back(child);
  }
  for (const pid_t child : programs) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a change answered failure: " << status;
  }

  auto keys = load_key_store(ledger.data_folder());
  ASSERT_TRUE(keys.ok()) << keys.error();
  ASSERT_EQ(keys->size(), static_cast<std::size_t>(kPrograms)) << "records added and deleted again stay deleted";
  for (const auto& record : *keys) {
    EXPECT_EQ(record.memo, std::string(kMemoEdits, 'x')) << record.id;
  }
  auto names = device::load_fingerprint_names(ledger.data_folder());
  ASSERT_TRUE(names.ok()) << names.error();
  EXPECT_EQ(names->size(), static_cast<std::size_t>(kPrograms * kNamesSaved));
  auto ledger_template = load_ledger_template(ledger.data_folder());
  ASSERT_TRUE(ledger_template.ok()) << ledger_template.error();
  EXPECT_EQ(ledger_template->fields.size(), static_cast<std::size_t>(kPrograms * kTemplateSaves));
  EXPECT_EQ(ledger_template->version, static_cast<std::uint32_t>(kPrograms * kTemplateSaves));
}

}  // namespace
}  // namespace zo::ledger
