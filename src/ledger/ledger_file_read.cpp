#include "ledger/ledger_file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

qvd::Failure system_failure(int error_number) { return qvd::fail(std::system_category().message(error_number)); }

qvd::Failure too_large() { return qvd::fail(fmt::format("the file is larger than {} bytes", kMaxLedgerFileBytes)); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads to the end, but never more than the bound: the size announced may change while the
// file is read, and some files announce none.
qvd::Result<std::string> read_bounded(int fd, std::uintmax_t announced_size) {
  std::string text;
  text.reserve(static_cast<std::size_t>(std::min(announced_size, kMaxLedgerFileBytes)));
  char buffer[65536];
  while (true) {
    const ssize_t read = ::read(fd, buffer, sizeof buffer);
    if (read == 0) return text;
    if (read < 0) {
      if (errno == EINTR) continue;
      return system_failure(errno);
    }
    if (text.size() + static_cast<std::size_t>(read) > kMaxLedgerFileBytes) return too_large();
    text.append(buffer, static_cast<std::size_t>(read));
  }
}

}  // namespace

qvd::Result<std::optional<std::string>> read_ledger_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::optional<std::string>();
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return system_failure(errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return system_failure(errno);
  if (S_ISDIR(status.st_mode)) return system_failure(EISDIR);
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxLedgerFileBytes) return too_large();
  auto text = read_bounded(fd.get(), static_cast<std::uintmax_t>(status.st_size));
  if (!text) return text.failure();
  if (const auto invalid = qvd::find_invalid_utf8(*text)) {
    return qvd::fail(fmt::format("invalid UTF-8 at byte {}", *invalid));
  }
  return std::optional<std::string>(std::move(*text));
}

}  // namespace zo::ledger
