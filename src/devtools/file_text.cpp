/*
 * Reads a whole file into a string, or fails with a text naming the path and the reason. The inner
 * steps return the bare reason, and the public function alone wraps it with the path. The checks
 * run from cheap to costly: the path's characters, the grant, the open, the file's type and size,
 * the bytes, and last the encoding.
 */
#include "devtools/file_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "devtools/devtools_texts.hpp"
#include "devtools/error_forms.hpp"
#include "qvd/text.hpp"

namespace zo::devtools {
namespace {

qvd::Failure read_failure(const std::string& path, const std::string& error) {
  return qvd::fail(std::string(kFileReadOpen) + qvd::quoted_prefix(path) + std::string(kFileReadClose) + error);
}

qvd::Failure too_large() { return qvd::fail(fixed_error_form("FileTooLarge", "file is larger than 32 MiB")); }

// Owns the descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice.
class OpenFile {
 public:
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  ~OpenFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Reads until the end, refusing more than the limit even when the file grew after it was
// measured.
qvd::Result<std::string> read_all(int descriptor, std::size_t expected) {
  std::string text;
  // The measured size is only a hint that spares reallocations; the loop ends at end of file, not
  // at this count.
  text.reserve(expected);
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return qvd::fail(os_error_form(errno));
    if (count == 0) return text;
    // Checked before appending, so the text never holds more than the limit. Exactly 33554432
    // bytes pass; one more is refused.
    if (text.size() + static_cast<std::size_t>(count) > kFileTextLimit) {
      return too_large();
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

qvd::Result<std::string> read_chosen_file(const platform::UserFileGrants& grants, const std::string& path) {
  if (qvd::has_control_characters(path)) {
    return qvd::fail(fixed_error_form("InvalidInput", "path holds control characters"));
  }
  // Comes before the open, so a path without a grant gets the same answer whether or not the file
  // exists.
  if (!grants.may_read(path)) {
    return qvd::fail(fixed_error_form("PermissionDenied", "not a file dropped on the window in this run"));
  }
  // Without O_NONBLOCK opening a FIFO would wait for a writer.
  OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return qvd::fail(os_error_form(errno));
  struct stat status {};
  // Asks the open descriptor, not the path, so the file measured is the one read even if the path
  // is replaced meanwhile.
  if (::fstat(file.get(), &status) != 0) return qvd::fail(os_error_form(errno));
  if (!S_ISREG(status.st_mode)) return qvd::fail(fixed_error_form("InvalidInput", "not a regular file"));
  if (static_cast<std::size_t>(status.st_size) > kFileTextLimit) return too_large();
  auto text = read_all(file.get(), static_cast<std::size_t>(status.st_size));
  if (text && !qvd::is_valid_utf8(*text)) {
    return qvd::fail(fixed_error_form("InvalidData", "stream did not contain valid UTF-8"));
  }
  return text;
}

}  // namespace

qvd::Result<std::string> read_file_text(const platform::UserFileGrants& grants, const std::string& path) {
  auto text = read_chosen_file(grants, path);
  if (!text) return read_failure(path, text.error());
  return text;
}

}  // namespace zo::devtools
