#include "ctap2/cbor_members.hpp"

#include <string>

namespace qvd::ctap2 {

cbor::Value integer(std::int64_t value) { return cbor::Value::integer(value); }

cbor::Value bytes(std::span<const std::uint8_t> value) {
  return cbor::Value::bytes(cbor::Bytes(value.begin(), value.end()));
}

Failure reply_lacks(std::string_view command, std::string_view member) {
  return fail(std::string(command) + ": the reply lacks " + std::string(member));
}

Result<std::uint64_t> read_count(const cbor::Value& reply, std::int64_t key, std::string_view command,
                                 std::string_view member) {
  const cbor::Value* value = reply.find(key);
  const auto count = value ? value->as_uint() : std::nullopt;
  if (!count) return reply_lacks(command, member);
  return *count;
}

}  // namespace qvd::ctap2
