/*
 * Builds the CBOR getAssertion request and gathers the key's assertions into one vector. The
 * raw-connection overload goes straight to the exchange. The Device overload first settles a PIN
 * protocol when it needs one, then obtains a token, then a key agreement, and joins the same
 * collecting loop. The secret that encrypts the salts going out also decrypts the outputs of each
 * reply, so it has to stay alive until the last one is read. The first failure at any step ends
 * the call, and no partial list is returned.
 */
#include "ctap2/get_assertion.hpp"

#include "ctap2/cbor_members.hpp"
#include "ctap2/client_pin.hpp"

namespace qvd::ctap2 {
namespace {

// Keys of the request map. get_assertion_request adds them in ascending order, which is the order
// CTAP2's canonical CBOR asks for, so a new member belongs at its numeric place.
constexpr std::int64_t kRpIdMember = 0x01;
constexpr std::int64_t kClientDataHashMember = 0x02;
constexpr std::int64_t kAllowListMember = 0x03;
constexpr std::int64_t kExtensionsMember = 0x04;
constexpr std::int64_t kOptionsMember = 0x05;
constexpr std::int64_t kPinUvAuthParamMember = 0x06;
constexpr std::int64_t kPinUvAuthProtocolMember = 0x07;

cbor::Value text(std::string_view value) { return cbor::Value::text(std::string(value)); }

// One descriptor per id, in the caller's order. "id" stands before "type" because canonical CTAP2
// CBOR puts the shorter text key first.
cbor::Value allow_list(const std::vector<std::vector<std::uint8_t>>& ids) {
  cbor::Array descriptors;
  for (const auto& id : ids) {
    descriptors.push_back(cbor::Value::map({{text("id"), bytes(id)}, {text("type"), text("public-key")}}));
  }
  return cbor::Value::array(std::move(descriptors));
}

// Only departures from the defaults are sent. With presence on and verification off there is
// nothing to say, and nullopt makes the caller leave out member 5 rather than send an empty map. A
// silent probe gives {"up": false}.
std::optional<cbor::Value> options(const AssertionRequest& request) {
  cbor::Map members;
  if (!request.user_presence) members.emplace_back(text("up"), cbor::Value::boolean(false));
  if (request.user_verification) members.emplace_back(text("uv"), cbor::Value::boolean(true));
  if (members.empty()) return std::nullopt;
  return cbor::Value::map(std::move(members));
}

// What the exchange needs to decrypt hmac-secret outputs.
struct OutputDecryption {
  // Borrowed, not owned: the SharedSecret must outlive every read_assertion call that uses it.
  const SharedSecret& shared;
  std::size_t salt_count = 0;
};

// One exchange: send, parse, and decrypt when salts were sent. Outputs that are missing or do not
// decrypt are no failure here. They leave hmac_secret_outputs empty, so a caller has to check its
// size.
Result<Assertion> read_assertion(ctaphid::Connection& connection, std::span<const std::uint8_t> request,
                                 const std::optional<OutputDecryption>& decryption) {
  auto reply = send_request(connection, request);
  if (!reply) return reply.failure();
  auto assertion = parse_get_assertion_reply(*reply);
  if (!assertion) return assertion.failure();
  if (decryption) {
    assertion->hmac_secret_outputs = hmac_secret_outputs(
        decryption->shared, assertion->auth_data.extension("hmac-secret"), decryption->salt_count);
  }
  return assertion;
}

// The first assertion, then one getNextAssertion for each further one the key announced.
Result<std::vector<Assertion>> collect_assertions(ctaphid::Connection& connection,
                                                  std::span<const std::uint8_t> request,
                                                  const std::optional<OutputDecryption>& decryption) {
  auto first = read_assertion(connection, request, decryption);
  if (!first) return first.failure();
  // Only the first reply's count steers the loop. An absent count means one assertion, and a count
  // of 0 also ends with one, since the loop starts at 1. A count of 3 leads to two
  // getNextAssertion requests.
  const std::uint64_t count = first->number_of_credentials.value_or(1);
  std::vector<Assertion> assertions;
  assertions.push_back(std::move(*first));
  // getNextAssertion takes no parameters, so one encoded request serves each round.
  const std::vector<std::uint8_t> next_request = encode_request(kCmdGetNextAssertion, std::nullopt);
  for (std::uint64_t taken = 1; taken < count; ++taken) {
    auto next = read_assertion(connection, next_request, decryption);
    if (!next) return next.failure();
    assertions.push_back(std::move(*next));
  }
  return assertions;
}

// Turns the PIN into a pinUvAuthParam. The param is made over this request's client_data_hash, so
// it fits no request with another hash, and the token's own protocol is returned with it because
// the key must be told which one made the tag.
Result<PinUvAuth> pin_uv_auth(Device& device, ClientPin& client_pin, std::string_view pin,
                              const AssertionRequest& request) {
  auto info = device.info();
  if (!info) return info.failure();
  auto token = knows_tokens_with_permissions(*info)
                   ? client_pin.get_pin_uv_auth_token_using_pin(pin, kPermissionGetAssertion, request.rp_id)
                   : client_pin.get_pin_token(pin);
  if (!token) return token.failure();
  auto param = token->authenticate(request.client_data_hash);
  if (!param) return param.failure();
  return PinUvAuth{.protocol = token->protocol, .param = std::move(*param)};
}

}  // namespace

std::vector<std::uint8_t> get_assertion_request(const AssertionRequest& request,
                                                const std::optional<cbor::Value>& extensions,
                                                const std::optional<PinUvAuth>& auth) {
  cbor::Map members;
  members.emplace_back(integer(kRpIdMember), text(request.rp_id));
  members.emplace_back(integer(kClientDataHashMember), bytes(request.client_data_hash));
  if (!request.allow_list.empty()) members.emplace_back(integer(kAllowListMember), allow_list(request.allow_list));
  if (extensions) members.emplace_back(integer(kExtensionsMember), *extensions);
  if (auto chosen = options(request)) members.emplace_back(integer(kOptionsMember), std::move(*chosen));
  // The param and its protocol number go in together or not at all.
  if (auth) {
    members.emplace_back(integer(kPinUvAuthParamMember), bytes(auth->param));
    members.emplace_back(integer(kPinUvAuthProtocolMember), integer(static_cast<std::int64_t>(auth->protocol)));
  }
  return encode_request(kCmdGetAssertion, cbor::Value::map(std::move(members)));
}

Result<std::vector<Assertion>> get_assertion(ctaphid::Connection& connection, const AssertionRequest& request) {
  return collect_assertions(connection, get_assertion_request(request, std::nullopt, std::nullopt), std::nullopt);
}

Result<std::vector<Assertion>> get_assertion(Device& device, const AssertionRequest& request,
                                             std::optional<std::string_view> pin) {
  std::optional<ClientPin> client_pin;
  // Both the PIN token and the key agreement go through ClientPin, so either one calls for it. The
  // later dereferences of client_pin rely on this condition covering both uses.
  if (pin || request.hmac_secret) {
    auto chosen = ClientPin::for_device(device);
    if (!chosen) return chosen.failure();
    client_pin.emplace(*chosen);
  }
  std::optional<PinUvAuth> auth;
  if (pin) {
    auto made = pin_uv_auth(device, *client_pin, *pin, request);
    if (!made) return made.failure();
    auth = std::move(*made);
  }
  if (!request.hmac_secret) {
    return collect_assertions(device.connection(), get_assertion_request(request, std::nullopt, auth), std::nullopt);
  }
  auto shared = client_pin->get_key_agreement();
  if (!shared) return shared.failure();
  auto input = hmac_secret_input(*shared, *request.hmac_secret);
  if (!input) return input.failure();
  const cbor::Value extensions = cbor::Value::map({{text("hmac-secret"), std::move(*input)}});
  // `shared` is a local that lives until collect_assertions has returned, which keeps the
  // reference in OutputDecryption valid. The salt count fixes the plain output length expected
  // from each reply: 32 bytes for one salt, 64 for two.
  return collect_assertions(device.connection(), get_assertion_request(request, extensions, auth),
                            OutputDecryption{*shared, request.hmac_secret->count()});
}

}  // namespace qvd::ctap2
