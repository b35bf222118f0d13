#include "device/readers/unit_and_number.hpp"

#include "device/readers/record_members.hpp"

namespace zo::device::readers {

qvd::Result<NullReply> null_reply(const qvd::Json& reply) {
  if (!reply.is_null()) return qvd::fail(json_read::invalid_type(reply, "null"));
  return NullReply{};
}

qvd::Result<std::optional<std::int32_t>> optional_int32(const qvd::Json& reply) {
  if (reply.is_null()) return std::optional<std::int32_t>();
  auto number = whole_number<std::int32_t>(reply);
  if (!number) return number.failure();
  return std::optional<std::int32_t>(*number);
}

}  // namespace zo::device::readers
