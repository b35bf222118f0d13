#pragma once
// Reading a file the program keeps (or one a user points it at) whole, within a bound, and only
// when it is a regular file. The file is opened without blocking and its type checked before a
// byte is read: a FIFO put in its place would otherwise hold the reader, and every lock it holds,
// until something writes into it; a device or a socket is no file of ours either.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "qvd/result.hpp"

namespace zo::support {

// The file's bytes; nothing when nothing exists at the path. Fails with the system's message
// (a folder: "Is a directory"), with "not a regular file" for a FIFO, socket or device, with
// "the symbolic link leads nowhere" for a link to nothing (never the empty file), or with
// "the file is larger than <limit> bytes".
qvd::Result<std::optional<std::string>> read_regular_file(const std::filesystem::path& path, std::uintmax_t limit);

}  // namespace zo::support
