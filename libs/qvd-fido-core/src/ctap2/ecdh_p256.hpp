#pragma once
// The platform's side of the clientPIN key agreement: an ephemeral P-256 key pair made for one
// exchange, and the ECDH shared point's x-coordinate with the key's public point.

#include <array>
#include <cstdint>
#include <memory>

#include "ctap2/secret_bytes.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

using Coordinate = std::array<std::uint8_t, 32>;

struct EcPoint {
  Coordinate x{};
  Coordinate y{};
  bool operator==(const EcPoint&) const = default;
};

class EphemeralKey {
 public:
  static Result<EphemeralKey> generate();
  // generate() one step at a time, for a caller that tells their failures apart: the private
  // key, then its public point (all zero until computed).
  static Result<EphemeralKey> generate_private_key();
  Result<void> compute_public_point();

  const EcPoint& public_point() const { return public_point_; }
  // The x-coordinate of this key's private scalar times the peer's point (32 bytes). Fails when
  // the peer's point is not on the curve.
  Result<SecretBytes> shared_x(const EcPoint& peer) const;

 private:
  struct KeyFree {
    void operator()(void* key) const;
  };
  EphemeralKey(std::unique_ptr<void, KeyFree> key, EcPoint point) : key_(std::move(key)), public_point_(point) {}

  std::unique_ptr<void, KeyFree> key_;  // the OpenSSL EVP_PKEY
  EcPoint public_point_;
};

}  // namespace qvd::ctap2
