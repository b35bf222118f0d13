#include "platform/app_folders.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/private_files.hpp"

namespace zo::platform {
namespace {

// Only a real folder of this user, reached without following a link at its end: a link may
// lead to a folder the user shares on purpose. The user's own permission bits stay as they are.
void restrict_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 077) != 0) {
    ::fchmod(fd, status.st_mode & support::kPrivateFolderMode);
  }
  ::close(fd);
}

}  // namespace

AppFolders app_folders(std::string_view identifier) {
  const std::filesystem::path data = std::filesystem::path(g_get_user_data_dir()) / identifier;
  return AppFolders{
      .data = data,
      .config = std::filesystem::path(g_get_user_config_dir()) / identifier,
      .cache = std::filesystem::path(g_get_user_cache_dir()) / identifier,
      .log = data / "logs",
  };
}

std::filesystem::path web_storage_folder(const AppFolders& folders) { return folders.data / "webview"; }

void create_web_view_folders(const AppFolders& folders) {
  for (const std::filesystem::path& folder : {web_storage_folder(folders), folders.cache}) {
    (void)support::create_private_folders(folder);
  }
}

void restrict_app_folders(const AppFolders& folders) {
  for (const std::filesystem::path* folder : {&folders.data, &folders.config, &folders.cache, &folders.log}) {
    restrict_folder(*folder);
  }
}

}  // namespace zo::platform
