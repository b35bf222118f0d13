#include "support/ledger_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "support/private_files.hpp"

namespace zo::support {
namespace {

int open_and_lock(const std::filesystem::path& folder) {
  // A folder that is not there yet holds no file to lose; reading does not create it.
  const std::filesystem::path path = folder / kLedgerLockFileName;
  // O_NOFOLLOW: a link planted in place of the lock file must not make us create or lock
  // anything elsewhere.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kPrivateFileMode);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

LedgerFilesLock::LedgerFilesLock(std::unique_lock<std::mutex> threads, int lock_file)
    : threads_(std::move(threads)), lock_file_(lock_file) {}

LedgerFilesLock::LedgerFilesLock(LedgerFilesLock&& other) noexcept
    : threads_(std::move(other.threads_)), lock_file_(std::exchange(other.lock_file_, -1)) {}

LedgerFilesLock::~LedgerFilesLock() {
  // Closing the descriptor releases the flock; the process lock goes after it, so that a thread
  // of this process never finds the file lock still held by its own process.
  if (lock_file_ >= 0) ::close(lock_file_);
}

LedgerFilesLock lock_ledger_files(const std::optional<std::filesystem::path>& data_folder) {
  static std::mutex files;
  std::unique_lock threads(files);
  const int lock_file = data_folder ? open_and_lock(*data_folder) : -1;
  return LedgerFilesLock(std::move(threads), lock_file);
}

LedgerFilesLock lock_ledger_files(const std::function<qvd::Result<std::filesystem::path>()>& data_folder) {
  std::optional<std::filesystem::path> folder;
  if (data_folder) {
    if (auto answered = data_folder()) folder = *answered;
  }
  return lock_ledger_files(folder);
}

}  // namespace zo::support
