#include "app_log/append_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "support/private_files.hpp"

namespace zo::app_log {
namespace {

qvd::Failure system_failure(std::string_view action, const std::filesystem::path& path) {
  return qvd::fail(fmt::format("cannot {} {}: {}", action, path.string(), std::strerror(errno)));
}

}  // namespace

AppendFile::~AppendFile() { close(); }

qvd::Result<void> AppendFile::open(const std::filesystem::path& path) {
  close();
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, support::kPrivateFileMode);
  if (descriptor < 0) return system_failure("open", path);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const auto failure = system_failure("read the size of", path);
    ::close(descriptor);
    return failure;
  }
  descriptor_ = descriptor;
  size_ = static_cast<std::uint64_t>(status.st_size);
  return {};
}

qvd::Result<void> AppendFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return qvd::fail(fmt::format("cannot write: {}", std::strerror(errno)));
    }
    size_ += static_cast<std::uint64_t>(written);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

void AppendFile::sync() {
  if (is_open()) ::fdatasync(descriptor_);
}

void AppendFile::close() {
  if (!is_open()) return;
  ::close(descriptor_);
  descriptor_ = -1;
  size_ = 0;
}

}  // namespace zo::app_log
