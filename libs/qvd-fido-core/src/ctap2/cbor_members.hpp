#pragma once
// The members every CTAP2 command writes and reads: integer keys and values, byte strings, and
// the counts its replies carry. A missing member fails as "<command>: the reply lacks <name>".

#include <cstdint>
#include <span>
#include <string_view>

#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

cbor::Value integer(std::int64_t value);
cbor::Value bytes(std::span<const std::uint8_t> value);

Failure reply_lacks(std::string_view command, std::string_view member);

// The unsigned integer under `key` in a reply map.
Result<std::uint64_t> read_count(const cbor::Value& reply, std::int64_t key, std::string_view command,
                                 std::string_view member);

}  // namespace qvd::ctap2
