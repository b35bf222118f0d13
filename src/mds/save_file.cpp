#include "mds/save_file.hpp"

#include <cstdint>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "support/atomic_file.hpp"
#include "support/private_files.hpp"

namespace zo::mds {

qvd::Result<void> save_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) {
    const std::error_code error = support::create_private_folders(path.parent_path());
    if (error) return qvd::fail(fmt::format("保存先フォルダを作成できません: {}", error.message()));
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  qvd::Result<void> written = support::write_file_atomically(path, std::span(data, bytes.size()), support::LinkAtTarget::write_through);
  if (!written) return qvd::fail(fmt::format("ファイルを保存できません: {}", written.error()));
  return {};
}

}  // namespace zo::mds
