/*
 * Builds and sends makeCredential on an open connection, in two steps. make_credential_token
 * trades the PIN for a token in PIN mode and yields none in the other modes. send_make_credential
 * then hashes the client data, tags that hash when there is a token, sends the request and parses
 * the reply. make_credential runs both in order and stops at the first failure.
 */
#include "ctap2/make_credential.hpp"

#include "ctap2/cbor_members.hpp"
#include "ctap2/client.hpp"
#include "ctap2/pin_protocol.hpp"
#include "ctap2/protocol_one_pin_token.hpp"

namespace qvd::ctap2 {
namespace {

// These keys differ from getAssertion's: clientDataHash is 1 here and 2 there.
// make_credential_request adds them in ascending order, as CTAP2's canonical CBOR asks.
constexpr std::int64_t kClientDataHashMember = 0x01;
constexpr std::int64_t kRpMember = 0x02;
constexpr std::int64_t kUserMember = 0x03;
constexpr std::int64_t kPubKeyCredParamsMember = 0x04;
constexpr std::int64_t kExcludeListMember = 0x05;
constexpr std::int64_t kExtensionsMember = 0x06;
constexpr std::int64_t kOptionsMember = 0x07;
constexpr std::int64_t kPinUvAuthParamMember = 0x08;
constexpr std::int64_t kPinUvAuthProtocolMember = 0x09;

// The number sent as pinUvAuthProtocol. It has to agree with the PinProtocolVersion::one that
// send_make_credential passes to authenticate, or the key would check the tag by the wrong rules.
constexpr std::int64_t kProtocolOne = 1;
constexpr std::int32_t kEs256 = -7;
constexpr std::string_view kBlank = " ";
constexpr std::string_view kReplyUnreadable = "登録応答の解析に失敗しました: ";

cbor::Value text(std::string_view value) { return cbor::Value::text(std::string(value)); }
cbor::Value text_or_blank(std::string_view value) { return text(value.empty() ? kBlank : value); }

// The entries run "id", "name", "displayName", from the shortest key to the longest, which is
// their canonical order. The substitutes for empty values also go to the key as real data: an
// empty user_id is registered as the single byte 0.
cbor::Value user_entity(const MakeCredentialParams& params) {
  const std::vector<std::uint8_t> zero_byte{0};
  return cbor::Value::map({
      {text("id"), bytes(params.user_id.empty() ? zero_byte : params.user_id)},
      {text("name"), text_or_blank(params.user_name)},
      {text("displayName"), text_or_blank(params.user_display_name)},
  });
}

cbor::Value credential_parameters(const std::vector<std::int32_t>& algorithms) {
  cbor::Array parameters;
  // The conditional yields a temporary vector, a copy when algorithms is not empty, and the
  // range-for keeps it alive for the whole loop. The order is kept because it expresses
  // preference.
  for (const std::int32_t algorithm : algorithms.empty() ? std::vector<std::int32_t>{kEs256} : algorithms) {
    parameters.push_back(cbor::Value::map({{text("alg"), integer(algorithm)}, {text("type"), text("public-key")}}));
  }
  return cbor::Value::array(std::move(parameters));
}

cbor::Value credential_descriptors(const std::vector<std::vector<std::uint8_t>>& ids) {
  cbor::Array descriptors;
  for (const auto& id : ids) {
    descriptors.push_back(cbor::Value::map({{text("id"), bytes(id)}, {text("type"), text("public-key")}}));
  }
  return cbor::Value::array(std::move(descriptors));
}

// "rk" is sent even when false, so the map is never empty. "uv" appears in built-in UV mode only;
// in PIN mode the pinUvAuthParam carries the verification instead.
cbor::Value options(const MakeCredentialParams& params) {
  cbor::Map members;
  members.emplace_back(text("rk"), cbor::Value::boolean(params.resident_key));
  if (std::holds_alternative<BuiltInUv>(params.user_verification)) {
    members.emplace_back(text("uv"), cbor::Value::boolean(true));
  }
  return cbor::Value::map(std::move(members));
}

}  // namespace

// pin_uv_auth_param must have been made over the same client_data_hash that is passed here, since
// the key computes its own tag from member 1 to compare.
std::vector<std::uint8_t> make_credential_request(const MakeCredentialParams& params,
                                                  const Sha256Digest& client_data_hash,
                                                  std::optional<std::span<const std::uint8_t>> pin_uv_auth_param) {
  cbor::Map request;
  request.emplace_back(integer(kClientDataHashMember), bytes(client_data_hash));
  request.emplace_back(integer(kRpMember), cbor::Value::map({{text("id"), text(params.rp_id)},
                                                             {text("name"), text_or_blank(params.rp_name)}}));
  request.emplace_back(integer(kUserMember), user_entity(params));
  request.emplace_back(integer(kPubKeyCredParamsMember), credential_parameters(params.algorithms));
  // An empty list is left out altogether rather than sent as an empty array.
  if (!params.excluded_credential_ids.empty()) {
    request.emplace_back(integer(kExcludeListMember), credential_descriptors(params.excluded_credential_ids));
  }
  if (params.hmac_secret) {
    request.emplace_back(integer(kExtensionsMember), cbor::Value::map({{text("hmac-secret"), cbor::Value::boolean(true)}}));
  }
  request.emplace_back(integer(kOptionsMember), options(params));
  if (pin_uv_auth_param) {
    request.emplace_back(integer(kPinUvAuthParamMember), bytes(*pin_uv_auth_param));
    request.emplace_back(integer(kPinUvAuthProtocolMember), integer(kProtocolOne));
  }
  return encode_request(kCmdMakeCredential, cbor::Value::map(std::move(request)));
}

Result<std::optional<SecretBytes>> make_credential_token(ctaphid::Connection& connection,
                                                         const MakeCredentialParams& params) {
  const auto* pin = std::get_if<PinVerification>(&params.user_verification);
  // An empty optional is success without a token, not an error. send_make_credential takes it to
  // mean an unauthenticated request.
  if (!pin) return std::optional<SecretBytes>();
  auto token = get_pin_token(connection, pin->pin.view());
  if (!token) return token.failure();
  return std::optional<SecretBytes>(std::move(*token));
}

Result<MakeCredentialReply> send_make_credential(ctaphid::Connection& connection, const MakeCredentialParams& params,
                                                 const std::optional<SecretBytes>& token) {
  // Hashed once and used for both the tag and the request, so the two cannot differ.
  const auto client_data_hash = sha256(params.client_data);
  if (!client_data_hash) return client_data_hash.failure();
  std::optional<std::vector<std::uint8_t>> pin_uv_auth_param;
  if (token) {
    // Under protocol one the tag is the first 16 bytes of the HMAC-SHA-256.
    auto tag = authenticate(PinProtocolVersion::one, token->span(), *client_data_hash);
    if (!tag) return tag.failure();
    pin_uv_auth_param = std::move(*tag);
  }
  // Without a token pin_uv_auth_param is still empty, and members 8 and 9 stay out of the request.
  auto reply = send_request(connection, make_credential_request(params, *client_data_hash, pin_uv_auth_param));
  if (!reply) return reply.failure();
  auto decoded = parse_make_credential_reply(*reply);
  if (!decoded) return with_prefix(kReplyUnreadable, decoded.failure());
  return decoded;
}

Result<MakeCredentialReply> make_credential(ctaphid::Connection& connection, const MakeCredentialParams& params) {
  auto token = make_credential_token(connection, params);
  if (!token) return token.failure();
  return send_make_credential(connection, params, *token);
}

}  // namespace qvd::ctap2
