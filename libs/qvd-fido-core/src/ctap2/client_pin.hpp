#pragma once
// authenticatorClientPIN: retry counters, the key agreement, setting and changing the PIN and
// obtaining PIN/UV auth tokens, under PIN/UV auth protocol one or two.
//
// Secrets never leave this layer in the clear except as a token the caller asked for; PINs,
// PIN hashes, shared secrets and tokens are wiped when they go out of scope, and no failure
// text carries any of them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ctap2/client.hpp"
#include "ctap2/pin_protocol.hpp"
#include "ctap2/secret_bytes.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

inline constexpr std::uint8_t kCmdClientPin = 0x06;

// Permissions a PIN/UV auth token is asked for with.
inline constexpr std::uint8_t kPermissionMakeCredential = 0x01;
inline constexpr std::uint8_t kPermissionGetAssertion = 0x02;
inline constexpr std::uint8_t kPermissionCredentialManagement = 0x04;
inline constexpr std::uint8_t kPermissionBioEnrollment = 0x08;
inline constexpr std::uint8_t kPermissionLargeBlobWrite = 0x10;
inline constexpr std::uint8_t kPermissionAuthenticatorConfig = 0x20;

// Whether the key hands out tokens with permissions (its pinUvAuthToken option); a key that does
// not knows only getPinToken's.
bool knows_tokens_with_permissions(const AuthenticatorInfo& info);

// LEFT(SHA-256(pin), 16): what proves the PIN, encrypted, in getPinToken and changePIN.
Result<SecretBytes> pin_hash(std::string_view pin);

// Protocol one when the key lists it, else two. A key that lists no protocol (CTAP 2.0 keys
// may leave the member out) gets protocol one; a key that lists only others cannot be served.
Result<PinProtocolVersion> choose_pin_protocol(std::span<const std::uint64_t> listed);

// The outcome of one key agreement: the secret and the platform key to send along with it.
struct SharedSecret {
  PinProtocolVersion protocol = PinProtocolVersion::one;
  SecretBytes secret;
  cbor::Value platform_key;
};

struct PinUvAuthToken {
  PinProtocolVersion protocol = PinProtocolVersion::one;
  SecretBytes value;

  // The pinUvAuthParam of `message` under this token.
  Result<std::vector<std::uint8_t>> authenticate(std::span<const std::uint8_t> message) const;
};

class ClientPin {
 public:
  // Speaks the protocol that choose_pin_protocol picks from the device's getInfo.
  static Result<ClientPin> for_device(Device& device);
  ClientPin(Device& device, PinProtocolVersion protocol) : device_(device), protocol_(protocol) {}

  PinProtocolVersion protocol() const { return protocol_; }

  Result<std::uint64_t> get_pin_retries();
  Result<std::uint64_t> get_uv_retries();
  Result<SharedSecret> get_key_agreement();
  Result<void> set_pin(std::string_view new_pin);
  Result<void> change_pin(std::string_view current_pin, std::string_view new_pin);
  // The token without permissions (getPinToken), as keys before CTAP 2.1 know it.
  Result<PinUvAuthToken> get_pin_token(std::string_view pin);
  Result<PinUvAuthToken> get_pin_uv_auth_token_using_pin(std::string_view pin, std::uint8_t permissions,
                                                         std::optional<std::string_view> rp_id = std::nullopt);
  Result<PinUvAuthToken> get_pin_uv_auth_token_using_uv(std::uint8_t permissions,
                                                        std::optional<std::string_view> rp_id = std::nullopt);

 private:
  Result<cbor::Value> exchange(std::uint8_t sub_command, cbor::Map parameters, std::string_view name);
  Result<PinUvAuthToken> token_exchange(std::uint8_t sub_command, const SharedSecret& shared, cbor::Map parameters,
                                        std::string_view name);

  Device& device_;
  PinProtocolVersion protocol_;
};

}  // namespace qvd::ctap2
