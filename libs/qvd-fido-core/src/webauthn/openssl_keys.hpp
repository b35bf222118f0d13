#pragma once
// Public keys in the raw forms credentials carry, as OpenSSL keys: a P-256 point (0x04, x, y)
// and a 32-byte Ed25519 key. Nothing here checks that a point lies on the curve: a verification
// with a point that does not simply fails.

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <span>

namespace qvd::webauthn {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Null when the bytes are no uncompressed P-256 point.
Pkey p256_public_key(std::span<const std::uint8_t> uncompressed_point);
// Null unless the bytes are 32 long.
Pkey ed25519_public_key(std::span<const std::uint8_t> key);

}  // namespace qvd::webauthn
