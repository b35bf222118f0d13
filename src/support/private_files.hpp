#pragma once
// What the program keeps (the log, the metadata cache, the ledger, backups) is for its user
// alone: the folders it creates are 0700 and the files it creates 0600. A umask can only take
// more away.

#include <sys/types.h>

#include <filesystem>
#include <system_error>

namespace zo::support {

inline constexpr mode_t kPrivateFolderMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;
// Group and others get nothing of what is created.
inline constexpr mode_t kPrivateUmask = 077;

// From now on, whatever this process and the processes it starts create is the user's alone:
// WebKit's own processes make their folders and databases (the page's storage, the cache)
// with the modes they choose, so only the umask they inherit can keep them private. Call at
// start, before any thread or process is started.
void keep_new_files_private();

// Creates `folder` and every missing folder above it, each 0700, as the XDG base directory
// rules ask; folders that exist already are left as they are. Answers the system's error.
std::error_code create_private_folders(const std::filesystem::path& folder);

}  // namespace zo::support
