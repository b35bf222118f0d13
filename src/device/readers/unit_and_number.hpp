#pragma once
// The replies that carry no record: null for the requests that answer nothing but success (the
// PIN, option, deletion and reset requests), and the PIN retry counter.

#include <cstdint>
#include <optional>

#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::device {

struct NullReply {};

namespace readers {

// The reply must be JSON null.
qvd::Result<NullReply> null_reply(const qvd::Json& reply);
// A signed 32-bit number, or nothing when the reply is null.
qvd::Result<std::optional<std::int32_t>> optional_int32(const qvd::Json& reply);

}  // namespace readers
}  // namespace zo::device
