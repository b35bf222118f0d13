#include "platform/developer_mode.hpp"

#include <cstdint>
#include <span>
#include <string>

#include "support/atomic_file.hpp"
#include "support/private_files.hpp"
#include "support/regular_file_read.hpp"

namespace zo::platform {
namespace {

constexpr std::string_view kOn = "true";
constexpr std::string_view kOff = "false";
constexpr std::uintmax_t kFileLimit = 64;

bool stored_on(const std::filesystem::path& file) {
  const qvd::Result<std::optional<std::string>> content = support::read_regular_file(file, kFileLimit);
  return content && *content && **content == kOn;
}

qvd::Result<void> store(const std::filesystem::path& file, bool on) {
  if (const std::error_code error = support::create_private_folders(file.parent_path())) {
    return qvd::fail(error.message());
  }
  const std::string_view text = on ? kOn : kOff;
  return support::write_file_atomically(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                        support::LinkAtTarget::write_through);
}

}  // namespace

void DeveloperMode::keep_in(std::filesystem::path file) {
  const std::scoped_lock lock(mutex_);
  on_ = stored_on(file);
  file_ = std::move(file);
}

bool DeveloperMode::is_on() const {
  const std::scoped_lock lock(mutex_);
  return on_;
}

qvd::Result<void> DeveloperMode::set(bool on) {
  const std::scoped_lock lock(mutex_);
  qvd::Result<void> stored = file_ ? store(*file_, on) : qvd::Result<void>();
  if (stored || !on) on_ = on;
  return stored;
}

DeveloperMode& process_developer_mode() {
  static auto* const mode = new DeveloperMode();
  return *mode;
}

}  // namespace zo::platform
