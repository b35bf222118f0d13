#pragma once
// authenticatorMakeCredential as the core sends it itself on an open connection, so that it
// controls every member: the exclude list, the rk and uv options and the hmac-secret extension.
// In PIN mode a protocol-one PIN token (protocol_one_pin_token.hpp) authenticates the request.
// No getInfo precedes it: the key's answer decides what it supports.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ctap2/make_credential_reply.hpp"
#include "ctap2/secret_bytes.hpp"
#include "ctap2/sha256.hpp"
#include "ctaphid/connection.hpp"
#include "qvd/result.hpp"
#include "qvd/secret.hpp"

namespace qvd::ctap2 {

inline constexpr std::uint8_t kCmdMakeCredential = 0x01;

// Neither a PIN nor "uv": the key asks only for a touch.
struct TouchOnly {};
// The "uv" option: the key verifies the user itself (fingerprint).
struct BuiltInUv {};
// A PIN token and pinUvAuthParam.
struct PinVerification {
  SecretText pin;
};
using UserVerificationMode = std::variant<TouchOnly, BuiltInUv, PinVerification>;

// Empty values are sent as the key expects something: an empty rp name, user name or display
// name as one blank, an empty user id as one zero byte, no algorithms as ES256 (-7).
struct MakeCredentialParams {
  UserVerificationMode user_verification;
  std::string rp_id;
  std::string rp_name;
  std::vector<std::uint8_t> client_data;  // hashed into clientDataHash
  std::vector<std::uint8_t> user_id;
  std::string user_name;
  std::string user_display_name;
  std::vector<std::int32_t> algorithms;  // COSE algorithm numbers, in order of preference
  std::vector<std::vector<std::uint8_t>> excluded_credential_ids;
  bool resident_key = false;
  bool hmac_secret = false;
};

// The request, command byte first: {1 clientDataHash, 2 rp, 3 user, 4 pubKeyCredParams,
// 5 excludeList (when not empty), 6 {"hmac-secret": true} (when asked), 7 options {"rk", and
// "uv" in built-in UV mode}, 8 pinUvAuthParam and 9 pinUvAuthProtocol 1 (when one is given)}.
std::vector<std::uint8_t> make_credential_request(const MakeCredentialParams& params,
                                                  const Sha256Digest& client_data_hash,
                                                  std::optional<std::span<const std::uint8_t>> pin_uv_auth_param);

// The PIN token exchange of PIN mode (protocol_one_pin_token.hpp); no token in the other modes.
Result<std::optional<SecretBytes>> make_credential_token(ctaphid::Connection& connection,
                                                         const MakeCredentialParams& params);

// Sends the request, authenticated with the token when there is one. A non-zero status fails as
// ctap_client_status_failure, a transport failure as it came, an answer that does not decode
// with "登録応答の解析に失敗しました: " and the decoder's text.
Result<MakeCredentialReply> send_make_credential(ctaphid::Connection& connection, const MakeCredentialParams& params,
                                                 const std::optional<SecretBytes>& token);

// Both: the token exchange in PIN mode, then the request. A status of any of the exchanges fails
// as above.
Result<MakeCredentialReply> make_credential(ctaphid::Connection& connection, const MakeCredentialParams& params);

}  // namespace qvd::ctap2
