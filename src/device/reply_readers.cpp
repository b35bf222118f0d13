#include "device/reply_readers.hpp"

#include <fmt/format.h>

#include "support/json_read.hpp"

namespace zo::device::readers {

qvd::Result<qvd::Json> Record::operator()(const qvd::Json& reply) const {
  return json_read::object(reply, fmt::format("struct {}", name));
}

qvd::Result<qvd::Json> RecordList::operator()(const qvd::Json& reply) const {
  if (!reply.is_array()) return qvd::fail(json_read::invalid_type(reply, "a sequence"));
  for (std::size_t index = 0; index < reply.size(); ++index) {
    if (!reply[index].is_object()) {
      return qvd::fail(fmt::format("at index {}: {}", index, json_read::invalid_type(reply[index], fmt::format("struct {}", name))));
    }
  }
  return reply;
}

}  // namespace zo::device::readers
