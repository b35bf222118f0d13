#pragma once
// Replacing a file's content so that a reader sees either the old file or the whole new one:
// the bytes go to a temporary file in the target's folder, are flushed to the disk, and the
// temporary file is renamed over the target. When anything fails, the temporary file is
// removed and an existing target is left exactly as it was.

#include <cstdint>
#include <filesystem>
#include <span>

#include "qvd/result.hpp"

namespace zo::support {

// What a write does with a symbolic link found at the target's name.
enum class LinkAtTarget {
  // The program's own files: a link the user made to keep a file elsewhere is written through
  // when it leads to an existing file.
  write_through,
  // A place the user chose, maybe in a folder others write to: the new file takes the link's
  // name and whatever the link leads to is never opened.
  replace,
};

// Writes `bytes` as the whole content of `target`, creating it when missing. A new file is the
// user's alone (0600), also while it is written; a regular file that is replaced keeps its
// permissions, which its owner may have chosen.
// Fails with the system's description of the error (for example "No such file or directory"
// when the folder is missing); the callers put it into their own texts.
qvd::Result<void> write_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                        LinkAtTarget link);

// Removes the temporary files that writes into `folder` left when their process was killed
// part-way: full copies of a ledger, which may hold records the user deleted later. Only regular
// files named as this program names them are touched, never through a link; the caller holds the
// lock that keeps the folder's writers out. Answers how many were removed.
std::size_t remove_interrupted_writes(const std::filesystem::path& folder);

}  // namespace zo::support
