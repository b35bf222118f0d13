/*
 * Turns a size over its limit into a failure; a size equal to it passes.
 */
#include "support/file_size_limits.hpp"

#include <fmt/format.h>

namespace zo::support {

qvd::Result<void> check_written_size(std::uintmax_t size, std::uintmax_t limit) {
  if (size > limit) return qvd::fail(fmt::format("the file would be larger than {} bytes", limit));
  return {};
}

}  // namespace zo::support
