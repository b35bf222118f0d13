#include "ctap2/sha256.hpp"

#include <openssl/sha.h>

namespace qvd::ctap2 {

Result<Sha256Digest> sha256(std::span<const std::uint8_t> data) {
  Sha256Digest digest{};
  if (SHA256(data.data(), data.size(), digest.data()) == nullptr) return fail("SHA-256 failed");
  return digest;
}

Result<std::vector<std::uint8_t>> append_sha256(std::span<const std::uint8_t> bytes,
                                                std::span<const std::uint8_t, 32> value) {
  const auto digest = sha256(value);
  if (!digest) return digest.failure();
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  out.insert(out.end(), digest->begin(), digest->end());
  return out;
}

}  // namespace qvd::ctap2
