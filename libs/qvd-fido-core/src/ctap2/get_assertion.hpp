#pragma once
// getAssertion and getNextAssertion in our CTAP2 client: an allow list, user presence on or off
// (off is a silent probe: does the key hold one of these?), built-in UV, a PIN token under
// protocol one or two, and the hmac-secret extension with one or two salts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ctap2/client.hpp"
#include "ctap2/get_assertion_reply.hpp"
#include "ctap2/hmac_secret.hpp"
#include "ctap2/pin_protocol.hpp"
#include "ctap2/sha256.hpp"
#include "ctaphid/connection.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

inline constexpr std::uint8_t kCmdGetAssertion = 0x02;
inline constexpr std::uint8_t kCmdGetNextAssertion = 0x08;

struct AssertionRequest {
  std::string rp_id;
  Sha256Digest client_data_hash{};
  std::vector<std::vector<std::uint8_t>> allow_list;  // empty: the key's discoverable credentials
  bool user_presence = true;                          // false sends "up": false
  bool user_verification = false;                     // true sends "uv": true
  std::optional<HmacSecretSalts> hmac_secret;
};

// pinUvAuthParam over the clientDataHash, and the protocol it was made under.
struct PinUvAuth {
  PinProtocolVersion protocol = PinProtocolVersion::one;
  std::vector<std::uint8_t> param;
};

// The request, command byte first: {1 rpId, 2 clientDataHash, 3 allowList (when not empty),
// 4 extensions (when given), 5 options ("up": false and "uv": true, when asked for),
// 6 pinUvAuthParam and 7 pinUvAuthProtocol (when given)}.
std::vector<std::uint8_t> get_assertion_request(const AssertionRequest& request,
                                                const std::optional<cbor::Value>& extensions,
                                                const std::optional<PinUvAuth>& auth);

// Every assertion the key gives, the further ones by getNextAssertion, on an open connection
// without PIN or extensions (request.hmac_secret is not looked at): how a raw connection probes.
Result<std::vector<Assertion>> get_assertion(ctaphid::Connection& connection, const AssertionRequest& request);

// The same in the client. With a PIN it first obtains a token: one with the getAssertion
// permission for the rp id where the key knows such tokens, else getPinToken's. With salts it
// runs a key agreement and decrypts each assertion's outputs.
Result<std::vector<Assertion>> get_assertion(Device& device, const AssertionRequest& request,
                                             std::optional<std::string_view> pin);

}  // namespace qvd::ctap2
