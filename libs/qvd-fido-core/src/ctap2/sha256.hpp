#pragma once
// SHA-256 as the requests use it: the clientDataHash of a challenge, and the data an assertion
// signature covers.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "qvd/result.hpp"

namespace qvd::ctap2 {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Fails when OpenSSL cannot hash (no SHA-256 implementation it may use): no request goes out
// with a zero hash.
Result<Sha256Digest> sha256(std::span<const std::uint8_t> data);

// `bytes` followed by SHA-256 of `value`: authenticator data and the hash of the client data
// are what an assertion's signature covers.
Result<std::vector<std::uint8_t>> append_sha256(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t, 32> value);

}  // namespace qvd::ctap2
