#pragma once
// The one lock of the ledger's files in the application data folder (keys.json,
// ledger_template.json, fingerprints.json). Whoever reads a file to change it holds the lock from
// the read to the end of the write, so that two commands changing the same file at the same time
// both keep their change; a plain read holds it too, so that it never sees a file half replaced
// by another thread of this process.
//
// The lock spans processes: beside the threads' mutex it holds an advisory lock (flock) on a
// lock file in the data folder, so that a second program working on the same folder waits for
// the first one's read-change-write and then sees its change.
//
// The lock is never held across a device request: a touch or a PIN can take minutes, and every
// other ledger command would wait for it. A writer that had to wait for the key reads the file
// again under the lock and applies only its own change.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "qvd/result.hpp"

namespace zo::support {

// The lock file's name in the data folder.
inline constexpr const char* kLedgerLockFileName = ".zevrin-ledger.lock";

class LedgerFilesLock {
 public:
  LedgerFilesLock(std::unique_lock<std::mutex> threads, int lock_file);
  LedgerFilesLock(LedgerFilesLock&& other) noexcept;
  LedgerFilesLock& operator=(LedgerFilesLock&&) = delete;
  LedgerFilesLock(const LedgerFilesLock&) = delete;
  LedgerFilesLock& operator=(const LedgerFilesLock&) = delete;
  ~LedgerFilesLock();

 private:
  std::unique_lock<std::mutex> threads_;
  int lock_file_;  // -1 when no folder was known or its lock file could not be opened
};

// Held until the returned lock goes out of scope. Not reentrant: a holder must not ask again.
// `data_folder`: the folder whose files are read and changed; without it (the folder is not
// known, so nothing in it can be read either) only the threads of this process are kept apart.
// A lock file that cannot be opened leaves the process lock alone too: in a folder that does not
// exist yet there is nothing to lose, and in a read-only one the write fails as well.
[[nodiscard]] LedgerFilesLock lock_ledger_files(const std::optional<std::filesystem::path>& data_folder);

// The same for the folder the application's data-folder function answers, if it answers one.
[[nodiscard]] LedgerFilesLock lock_ledger_files(
    const std::function<qvd::Result<std::filesystem::path>()>& data_folder);

}  // namespace zo::support
