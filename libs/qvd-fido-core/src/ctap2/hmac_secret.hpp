#pragma once
// The hmac-secret extension of getAssertion. The salts travel encrypted under the shared secret
// of a fresh key agreement and authenticated with saltAuth; the key's outputs come back
// encrypted under the same secret, one 32-byte output per salt.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ctap2/client_pin.hpp"
#include "ctap2/secret_bytes.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

inline constexpr std::size_t kHmacSecretSize = 32;
using HmacSecretSalt = std::array<std::uint8_t, kHmacSecretSize>;

struct HmacSecretSalts {
  HmacSecretSalt first{};
  std::optional<HmacSecretSalt> second;

  std::size_t count() const { return second ? 2 : 1; }
};

// The extension's input: {1: keyAgreement, 2: saltEnc, 3: saltAuth}, and 4: pinUvAuthProtocol
// under protocol two (protocol one is what a key assumes when it is left out).
Result<cbor::Value> hmac_secret_input(const SharedSecret& shared, const HmacSecretSalts& salts);

// The outputs, one per salt, decrypted from what the key sent under "hmac-secret". None when the
// key sent nothing there, or something that does not decrypt to exactly 32 bytes per salt: an
// output of another length is never used as a key.
std::vector<SecretBytes> hmac_secret_outputs(const SharedSecret& shared, const cbor::Value* output,
                                             std::size_t salt_count);

}  // namespace qvd::ctap2
