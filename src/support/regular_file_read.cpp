#include "support/regular_file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "support/file_descriptor.hpp"

namespace zo::support {
namespace {

qvd::Failure system_failure(int error_number) { return qvd::fail(std::system_category().message(error_number)); }

qvd::Failure too_large(std::uintmax_t limit) { return qvd::fail(fmt::format("the file is larger than {} bytes", limit)); }

// Reads to the end, but never more than the bound: the size announced may change while the
// file is read.
qvd::Result<std::string> read_bounded(int fd, std::uintmax_t announced_size, std::uintmax_t limit) {
  std::string text;
  text.reserve(static_cast<std::size_t>(std::min(announced_size, limit)));
  char buffer[65536];
  while (true) {
    const ssize_t read = ::read(fd, buffer, sizeof buffer);
    if (read == 0) return text;
    if (read < 0) {
      if (errno == EINTR) continue;
      return system_failure(errno);
    }
    if (text.size() + static_cast<std::size_t>(read) > limit) return too_large(limit);
    text.append(buffer, static_cast<std::size_t>(read));
  }
}

}  // namespace

qvd::Result<std::optional<std::string>> read_regular_file(const std::filesystem::path& path, std::uintmax_t limit) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return system_failure(errno);
  }
  // O_NONBLOCK: opening a FIFO must not wait for a writer; O_NOCTTY: a terminal put here must
  // not become ours.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT && S_ISLNK(entry.st_mode)) return qvd::fail("the symbolic link leads nowhere");
    if (errno == ENXIO) return qvd::fail("not a regular file");  // a socket
    return system_failure(errno);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return system_failure(errno);
  if (S_ISDIR(status.st_mode)) return system_failure(EISDIR);
  if (!S_ISREG(status.st_mode)) return qvd::fail("not a regular file");
  if (static_cast<std::uintmax_t>(status.st_size) > limit) return too_large(limit);
  auto text = read_bounded(fd.get(), static_cast<std::uintmax_t>(status.st_size), limit);
  if (!text) return text.failure();
  return std::optional<std::string>(std::move(*text));
}

}  // namespace zo::support
