/*
 * Reads a whole ledger file within a size limit and refuses text that is not UTF-8.
 */
#include "ledger/ledger_file_read.hpp"

#include <fmt/format.h>

#include "qvd/text.hpp"
#include "support/regular_file_read.hpp"

namespace zo::ledger {

qvd::Result<std::optional<std::string>> read_ledger_file(const std::filesystem::path& path, std::uintmax_t limit) {
  auto text = support::read_regular_file(path, limit);
  // A failure and a missing file both pass through unchanged; `**text` below needs both layers
  // filled.
  if (!text || !*text) return text;
  if (const auto invalid = qvd::find_invalid_utf8(**text)) {
    return qvd::fail(fmt::format("invalid UTF-8 at byte {}", *invalid));
  }
  return text;
}

}  // namespace zo::ledger
