/*
 * Applies the private modes through the process's umask and GLib's folder creation.
 */
#include "support/private_files.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>

namespace zo::support {

void keep_new_files_private() { ::umask(kPrivateUmask); }

std::error_code create_private_folders(const std::filesystem::path& folder) {
  // GLib leaves the cause in errno, so it is read at once.
  if (g_mkdir_with_parents(folder.c_str(), kPrivateFolderMode) != 0) return {errno, std::system_category()};
  return {};
}

}  // namespace zo::support
