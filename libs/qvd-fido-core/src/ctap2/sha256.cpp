#include "ctap2/sha256.hpp"

#include <openssl/sha.h>

namespace qvd::ctap2 {

Sha256Digest sha256(std::span<const std::uint8_t> data) {
  Sha256Digest digest{};
  SHA256(data.data(), data.size(), digest.data());
  return digest;
}

std::vector<std::uint8_t> append_sha256(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t, 32> value) {
  const Sha256Digest digest = sha256(value);
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  out.insert(out.end(), digest.begin(), digest.end());
  return out;
}

}  // namespace qvd::ctap2
