#include "device/readers/anchors.hpp"

#include <fmt/format.h>

#include "support/json_read.hpp"

namespace zo::device::readers {

qvd::Result<qvd::ByteString> byte_string(const qvd::Json& reply) {
  if (!reply.is_array()) return qvd::fail(json_read::invalid_type(reply, "a sequence of bytes"));
  qvd::ByteString bytes;
  bytes.reserve(reply.size());
  for (std::size_t index = 0; index < reply.size(); ++index) {
    auto byte = json_read::unsigned_integer(reply[index], 0xFF);
    if (!byte) return qvd::fail(fmt::format("at index {}: {}", index, byte.error()));
    bytes.push_back(static_cast<std::uint8_t>(*byte));
  }
  return bytes;
}

qvd::Result<std::optional<qvd::ByteString>> optional_byte_string(const qvd::Json& reply) {
  if (reply.is_null()) return std::optional<qvd::ByteString>();
  auto bytes = byte_string(reply);
  if (!bytes) return bytes.failure();
  return std::optional<qvd::ByteString>(std::move(*bytes));
}

}  // namespace zo::device::readers
