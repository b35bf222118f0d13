#include "support/private_files.hpp"

#include <glib.h>

#include <cerrno>

namespace zo::support {

std::error_code create_private_folders(const std::filesystem::path& folder) {
  if (g_mkdir_with_parents(folder.c_str(), kPrivateFolderMode) != 0) return {errno, std::system_category()};
  return {};
}

}  // namespace zo::support
