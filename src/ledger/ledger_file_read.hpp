#pragma once
// Reading a ledger file whole, within bounds: the ledger's files are the user's, but they also
// arrive from backups and hand edits, and a file of gigabytes or of thousands of nested
// brackets must fail with its lead-in text rather than exhaust memory or the stack.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "qvd/result.hpp"

namespace zo::ledger {

// A record's custom-field values sit four levels deep; anything deeper than this is no ledger.
inline constexpr std::size_t kMaxLedgerDepth = 64;

// The file's bytes; nothing when nothing exists at the path. Fails as
// support::read_regular_file does (a folder, a FIFO, socket or device, a link to nothing, a file
// larger than `limit`, the file's bound in support/file_size_limits.hpp) and when it is not UTF-8.
qvd::Result<std::optional<std::string>> read_ledger_file(const std::filesystem::path& path, std::uintmax_t limit);

}  // namespace zo::ledger
