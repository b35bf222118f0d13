#include "device/readers/record_members.hpp"

#include <fmt/format.h>

namespace zo::device::readers {

qvd::Failure missing_field(std::string_view field) { return qvd::fail(fmt::format("missing field `{}`", field)); }

qvd::Failure in_field(std::string_view field, const std::string& reason) {
  return qvd::fail(fmt::format("field `{}`: {}", field, reason));
}

}  // namespace zo::device::readers
