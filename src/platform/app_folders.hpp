#pragma once
// The per-user folders of the application, named by its identifier under the XDG base
// directories. Each user of a folder creates it (0700) when it writes; the ones WebKit writes
// into are made at start (create_web_view_folders).

#include <filesystem>
#include <string_view>

namespace zo::platform {

struct AppFolders {
  std::filesystem::path data;    // $XDG_DATA_HOME/<identifier>: the ledger, metadata, web storage
  std::filesystem::path config;  // $XDG_CONFIG_HOME/<identifier>
  std::filesystem::path cache;   // $XDG_CACHE_HOME/<identifier>
  std::filesystem::path log;     // <data>/logs
};

AppFolders app_folders(std::string_view identifier);

// Where the web view keeps the page's local storage: beneath the data folder.
std::filesystem::path web_storage_folder(const AppFolders& folders);

// Takes group's and others' access away from the folders that exist: earlier versions created
// them with the umask's permissions (0755 as a rule), and from now on they hold an
// organisation's data. Only folders named by the identifier, never the XDG folders above them;
// no files are touched (none can be reached through a 0700 folder); links and folders of other
// users are left alone. Call at start, before anything is written.
void restrict_app_folders(const AppFolders& folders);

// Makes the folders WebKit writes into (the web storage folder and the cache folder, with the
// folders above them up to the XDG ones) 0700 before WebKit can make them with modes of its
// own. Folders that exist are left to restrict_app_folders. A folder that cannot be made is
// left to WebKit, which then reports its own failure.
void create_web_view_folders(const AppFolders& folders);

}  // namespace zo::platform
