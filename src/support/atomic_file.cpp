#include "support/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "support/file_descriptor.hpp"

#include "support/private_files.hpp"

namespace zo::support {
namespace {

qvd::Failure system_failure(int error_number) { return qvd::fail(std::system_category().message(error_number)); }

// A temporary file's name: the prefix, 16 lower-case hexadecimal digits, the suffix.
constexpr std::string_view kTemporaryPrefix = ".zevrin-write-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryTagDigits = 16;

bool is_temporary_name(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryTagDigits + kTemporarySuffix.size()) return false;
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  const std::string_view tag = name.substr(kTemporaryPrefix.size(), kTemporaryTagDigits);
  return tag.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The file that is really replaced: through a symbolic link when it leads to an existing file,
// so that a linked file is updated instead of the link being swapped for a copy.
std::filesystem::path file_to_replace(const std::filesystem::path& target, LinkAtTarget link) {
  if (link == LinkAtTarget::replace) return target;
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) return target;
  const std::filesystem::path resolved = std::filesystem::canonical(target, error);
  return error ? target : resolved;
}

struct TemporaryFile {
  std::filesystem::path path;
  int fd;
};

// A fresh file beside `target`, opened for writing; the name is random so that concurrent
// writers of the same target never share one.
qvd::Result<TemporaryFile> create_temporary_beside(const std::filesystem::path& target) {
  std::random_device random;
  int last_error = EEXIST;
  for (int attempt = 0; attempt < 16 && last_error == EEXIST; ++attempt) {
    const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
    const std::filesystem::path candidate =
        target.parent_path() / fmt::format("{}{:0{}x}{}", kTemporaryPrefix, tag, kTemporaryTagDigits, kTemporarySuffix);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (fd >= 0) return TemporaryFile{candidate, fd};
    last_error = errno;
  }
  return system_failure(last_error);
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

// The new file's bytes, permissions and name reach the disk in that order. lstat: a link's
// target lends the new file nothing.
int fill_and_flush(int fd, const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd, existing.st_mode & 07777) != 0) {
    return errno;
  }
  if (const int error = write_all(fd, bytes); error != 0) return error;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// So that the rename survives a crash too; a folder that cannot be synced changes nothing.
void flush_folder_entry(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

qvd::Result<void> write_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                        LinkAtTarget link) {
  // rename() replaces a link at the destination's name instead of following it.
  const std::filesystem::path destination = file_to_replace(target, link);
  qvd::Result<TemporaryFile> temporary = create_temporary_beside(destination);
  if (!temporary.ok()) return temporary.failure();

  FileDescriptor fd(temporary->fd);
  int error = fill_and_flush(fd.get(), destination, bytes);
  if (const int close_error = fd.close(); error == 0) error = close_error;
  if (error == 0 && ::rename(temporary->path.c_str(), destination.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary->path.c_str());
    return system_failure(error);
  }
  flush_folder_entry(destination);
  return {};
}

std::size_t remove_interrupted_writes(const std::filesystem::path& folder) {
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (!is_temporary_name(entry->path().filename().string())) continue;
    std::error_code status_error;
    // symlink_status: a link of that name is not ours to follow.
    if (!std::filesystem::is_regular_file(entry->symlink_status(status_error)) || status_error) continue;
    std::error_code remove_error;
    if (std::filesystem::remove(entry->path(), remove_error)) ++removed;
  }
  return removed;
}

}  // namespace zo::support
