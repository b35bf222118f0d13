// A writer killed at any moment leaves a keys.json that loads, holding the old ledger or the new
// one and never a mix: a process writes two ledgers in turn, 1,000 writes at most, and is
// killed at a random point; this is repeated with other random points.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "ledger/ledger_files.hpp"
#include "ledger_folder.hpp"
#include "support/atomic_file.hpp"
#include "support/ledger_lock.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using testing::write_bytes;
using testing::sample_record;

// Two ledgers that differ in every record and in length, so that a torn file cannot read as
// either.
std::vector<RegisteredKeyRecord> ledger_of(int records, const std::string& memo) {
  std::vector<RegisteredKeyRecord> ledger;
  for (int index = 0; index < records; ++index) {
    RegisteredKeyRecord record = sample_record(std::to_string(index));
    record.memo = memo;
    ledger.push_back(std::move(record));
  }
  return ledger;
}

// The child's whole life: writes the two ledgers in turn, then ends without running anything
// of the test program's.
[[noreturn]] void write_in_turn(const DataFolder& data_folder, const std::vector<RegisteredKeyRecord> (&ledgers)[2]) {
  for (int write = 0; write < 1000; ++write) {
    if (!save_key_store(data_folder, ledgers[write % 2]).ok()) ::_exit(1);
  }
  ::_exit(0);
}

TEST(KilledWriter, LeavesTheOldLedgerOrTheNewOne) {
  const LedgerFolder ledger;
  const std::vector<RegisteredKeyRecord> ledgers[2] = {ledger_of(200, "first"), ledger_of(150, "second")};
  ASSERT_TRUE(save_key_store(ledger.data_folder(), ledgers[1]).ok());
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> kill_after_us(0, 40'000);

  for (int round = 0; round < 25; ++round) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) write_in_turn(ledger.data_folder(), ledgers);
    std::this_thread::sleep_for(std::chrono::microseconds(kill_after_us(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

    auto loaded = load_key_store(ledger.data_folder());
    ASSERT_TRUE(loaded.ok()) << "round " << round << ": " << loaded.error();
    EXPECT_TRUE(*loaded == ledgers[0] || *loaded == ledgers[1]) << "round " << round;
  }

  // What a start of the program does: the copies the killed writers left go, and nothing else.
  std::filesystem::create_symlink(ledger.keys_file(), ledger.data() / ".zevrin-write-00000000000000aa.tmp");
  write_bytes(ledger.data() / ".zevrin-write-notours.tmp", "kept");
  write_bytes(ledger.data() / ".zevrin-write-00000000000000bb.tmp", "left by a killed writer");
  {
    const auto lock = support::lock_ledger_files(std::optional(ledger.data()));
    EXPECT_GE(support::remove_interrupted_writes(ledger.data()), 1u);
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(ledger.data())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{support::kLedgerLockFileName, ".zevrin-write-00000000000000aa.tmp",
                                            ".zevrin-write-notours.tmp", "keys.json"}))
      << "a link of the temporary files' name and a file of another name stay";
  EXPECT_TRUE(load_key_store(ledger.data_folder()).ok()) << "the ledger stays";
}

}  // namespace
}  // namespace zo::ledger
