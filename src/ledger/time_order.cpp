#include "ledger/time_order.hpp"

#include "support/rfc3339_read.hpp"

namespace zo::ledger {

std::strong_ordering compare_time_texts(std::string_view left, std::string_view right) {
  const auto left_instant = support::read_rfc3339(left);
  const auto right_instant = support::read_rfc3339(right);
  if (left_instant && right_instant) return *left_instant <=> *right_instant;
  return left <=> right;
}

}  // namespace zo::ledger
