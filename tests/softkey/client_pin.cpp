/*
 * Answers the client PIN command: the request map is parsed into a Request, and a ClientPin made
 * for that one request picks a handler by subcommand. Handlers that work with a PIN or token check
 * that their members are present, choose the protocol and then derive the shared secret;
 * verifying, decrypting and encrypting all rest on those two, so the order must hold. Helper steps
 * return 0 to go on or the status to answer. The PIN and its retry counts live in the key's stored
 * state, while the key agreement key, the current token and the failures in a row live in its ram
 * state.
 */
#include "softkey/client_pin.hpp"

#include <span>

#include <openssl/crypto.h>

#include "softkey/ctap_reply.hpp"
#include "softkey/pin_protocol.hpp"
#include "softkey/pin_text.hpp"
#include "softkey/request_cbor.hpp"

namespace softkey {
namespace {

using qvd::cbor::Value;

enum Subcommand : std::uint64_t {
  kGetPinRetries = 0x01,
  kGetKeyAgreement = 0x02,
  kSetPin = 0x03,
  kChangePin = 0x04,
  kGetPinToken = 0x05,
  kGetTokenUsingUv = 0x06,
  kGetUvRetries = 0x07,
  kGetTokenUsingPin = 0x09,
};

constexpr std::size_t kPaddedPinSize = 64;
constexpr std::uint8_t kLegacyTokenPermissions = 0x3F;  // a token of a key that knows no permissions allows all
constexpr std::uint8_t kCtap21PinTokenPermissions = kPermissionMakeCredential | kPermissionGetAssertion;

// An empty optional or null pointer means that the platform did not send the member; each handler
// decides which ones it requires. key_agreement is borrowed, not copied, so what it points to must
// outlive the handler's use of it.
struct Request {
  std::optional<std::uint64_t> protocol;
  std::optional<std::uint64_t> subcommand;
  const Value* key_agreement = nullptr;
  std::optional<Bytes> pin_uv_auth_param;
  std::optional<Bytes> new_pin_enc;
  std::optional<Bytes> pin_hash_enc;
  std::optional<std::uint64_t> permissions;
  std::optional<std::string> rp_id;
};

// A step's outcome: 0 to go on, else the status to answer.
using Status = std::uint8_t;

// Lives for one request and holds references to the key and the request, so both must outlive it.
class ClientPin {
 public:
  ClientPin(Authenticator& key, const Request& request) : key_(key), request_(request) {}

  std::vector<std::uint8_t> answer() {
    // The subcommand must be present here; client_pin answers a request without one before it gets
    // this far.
    switch (*request_.subcommand) {
      case kGetPinRetries:
        return pin_retries();
      case kGetKeyAgreement:
        return key_agreement();
      case kSetPin:
        return set_pin();
      case kChangePin:
        return change_pin();
      case kGetPinToken:
        return pin_token();
      case kGetTokenUsingUv:
        // Leaving the switch gives the status for unknown subcommands, so a key without the
        // feature answers as if it had never heard of the number.
        if (!key_.capabilities.permission_tokens || !key_.capabilities.built_in_uv) break;
        return token_using_uv();
      case kGetUvRetries:
        if (!key_.capabilities.built_in_uv) break;
        return ok_reply(Value::map({{Value::integer(5), Value::integer(key_.stored.uv_retries)}}));
      case kGetTokenUsingPin:
        if (!key_.capabilities.permission_tokens) break;
        return token_using_pin();
      default:
        break;
    }
    return status_reply(key_.capabilities.unknown_client_pin_subcommand_status);
  }

 private:
  std::vector<std::uint8_t> pin_retries() {
    qvd::cbor::Map response{{Value::integer(3), Value::integer(key_.stored.pin_retries)}};
    // Member 4 tells the platform that wrong PINs in a row have blocked further tries even though
    // retries may remain.
    if (key_.capabilities.ctap21) response.emplace_back(Value::integer(4), Value::boolean(auth_blocked()));
    return ok_reply(Value::map(std::move(response)));
  }

  std::vector<std::uint8_t> key_agreement() {
    if (const Status status = select_protocol()) return status_reply(status);
    return ok_reply(Value::map({{Value::integer(1), key_.ram.key_agreement.cose_key(kCoseEcdhEsHkdf256)}}));
  }

  std::vector<std::uint8_t> set_pin() {
    if (!request_.key_agreement || !request_.pin_uv_auth_param || !request_.new_pin_enc) {
      return status_reply(kCtap2ErrMissingParameter);
    }
    if (const Status status = select_protocol()) return status_reply(status);
    // An existing PIN can only be replaced through change_pin, which demands the old one.
    if (key_.stored.pin) return status_reply(kCtap2ErrPinAuthInvalid);
    if (const Status status = agree()) return status_reply(status);
    if (!protocol_->verify(shared_, *request_.new_pin_enc, *request_.pin_uv_auth_param)) {
      return status_reply(kCtap2ErrPinAuthInvalid);
    }
    // The new PIN is read into a local and stored only once it is accepted, so a refused one
    // leaves the key as it was.
    StoredPin pin;
    if (const Status status = read_new_pin(pin)) return status_reply(status);
    key_.stored.pin = std::move(pin);
    key_.stored.pin_retries = kMaxPinRetries;
    return ok_reply();
  }

  std::vector<std::uint8_t> change_pin() {
    if (!request_.key_agreement || !request_.pin_uv_auth_param || !request_.new_pin_enc || !request_.pin_hash_enc) {
      return status_reply(kCtap2ErrMissingParameter);
    }
    if (const Status status = select_protocol()) return status_reply(status);
    if (const Status status = pin_usable()) return status_reply(status);
    if (const Status status = agree()) return status_reply(status);
    // The parameter covers newPinEnc followed by pinHashEnc, in that order. It is verified before
    // check_pin, so a message that fails here costs no retry.
    Bytes message = *request_.new_pin_enc;
    message.insert(message.end(), request_.pin_hash_enc->begin(), request_.pin_hash_enc->end());
    if (!protocol_->verify(shared_, message, *request_.pin_uv_auth_param)) return status_reply(kCtap2ErrPinAuthInvalid);
    if (const Status status = check_pin()) return status_reply(status);
    StoredPin pin;
    if (const Status status = read_new_pin(pin)) return status_reply(status);
    // A forced change must end with another PIN.
    if (key_.stored.force_pin_change && equal_secrets(pin.hash, key_.stored.pin->hash)) {
      return status_reply(kCtap2ErrPinPolicyViolation);
    }
    key_.stored.pin = std::move(pin);
    key_.stored.force_pin_change = false;
    // A token issued under the old PIN must not outlive it.
    key_.ram.token.reset();
    return ok_reply();
  }

  std::vector<std::uint8_t> pin_token() {
    if (!request_.key_agreement || !request_.pin_hash_enc) return status_reply(kCtap2ErrMissingParameter);
    if (const Status status = select_protocol()) return status_reply(status);
    // Permissions belong to the newer subcommands; a key that knows them refuses them here.
    if (key_.capabilities.permission_tokens && (request_.permissions || request_.rp_id)) {
      return status_reply(kCtap1ErrInvalidParameter);
    }
    // On a CTAP 2.1 key this token cannot manage credentials or enroll fingerprints; the platform
    // has to ask for those permissions through subcommand 0x09.
    const std::uint8_t permissions = key_.capabilities.ctap21 ? kCtap21PinTokenPermissions : kLegacyTokenPermissions;
    return token_from_pin(permissions, std::nullopt);
  }

  std::vector<std::uint8_t> token_using_pin() {
    if (!request_.key_agreement || !request_.pin_hash_enc || !request_.permissions) {
      return status_reply(kCtap2ErrMissingParameter);
    }
    if (const Status status = select_protocol()) return status_reply(status);
    if (const Status status = check_permissions()) return status_reply(status);
    // check_permissions has refused bits outside the known permissions, so the cast to one byte
    // loses nothing: 0x103 is turned away rather than becoming 0x03.
    return token_from_pin(static_cast<std::uint8_t>(*request_.permissions), request_.rp_id);
  }

  std::vector<std::uint8_t> token_from_pin(std::uint8_t permissions, const std::optional<std::string>& rp_id) {
    if (const Status status = pin_usable()) return status_reply(status);
    if (const Status status = agree()) return status_reply(status);
    if (const Status status = check_pin()) return status_reply(status);
    // Looked at only after the PIN proved right: a wrong PIN still costs a retry and gets its own
    // status, while the right one restores the count but yields no token until the PIN is changed.
    if (key_.stored.force_pin_change) return status_reply(kCtap2ErrPinPolicyViolation);
    return issue_token(permissions, rp_id);
  }

  std::vector<std::uint8_t> token_using_uv() {
    if (!request_.key_agreement || !request_.permissions) return status_reply(kCtap2ErrMissingParameter);
    if (const Status status = select_protocol()) return status_reply(status);
    if (const Status status = check_permissions()) return status_reply(status);
    if (!key_.built_in_uv_ready()) return status_reply(kCtap2ErrNotAllowed);
    if (key_.stored.uv_retries <= 0) return status_reply(kCtap2ErrUvBlocked);
    // Agreement comes before the match, so a bad platform key is refused before user verification
    // is tried.
    if (const Status status = agree()) return status_reply(status);
    if (const Status status = key_.match_built_in_uv()) return status_reply(status);
    return issue_token(static_cast<std::uint8_t>(*request_.permissions), request_.rp_id);
  }

  std::vector<std::uint8_t> issue_token(std::uint8_t permissions, const std::optional<std::string>& rp_id) {
    // The token is bound to the protocol chosen for this request, and its value leaves the key
    // only encrypted under the shared secret.
    const PinUvAuthToken& token = key_.new_token(protocol_->number(), permissions, rp_id);
    return ok_reply(Value::map({{Value::integer(2), Value::bytes(protocol_->encrypt(shared_, token.value))}}));
  }

  Status select_protocol() {
    if (!request_.protocol) return kCtap2ErrMissingParameter;
    protocol_ = PinProtocol::numbered(*request_.protocol);
    // A protocol number unknown to the model and one that this key does not support get the same
    // status. The first test also guards protocol_ from being used while empty.
    if (!protocol_ || !key_.capabilities.supports_protocol(*request_.protocol)) return kCtap1ErrInvalidParameter;
    return kCtap2Ok;
  }

  Status check_permissions() const {
    const std::uint64_t permissions = *request_.permissions;
    if (permissions == 0) return kCtap1ErrInvalidParameter;
    std::uint64_t allowed = kPermissionMakeCredential | kPermissionGetAssertion;
    if (key_.capabilities.credential_management) allowed |= kPermissionCredentialManagement;
    if (key_.capabilities.bio_enrollment) allowed |= kPermissionBioEnrollment;
    if (key_.capabilities.large_blobs) allowed |= kPermissionLargeBlobWrite;
    if (key_.capabilities.authenticator_config) allowed |= kPermissionAuthenticatorConfig;
    // Any bit outside the allowed set refuses the whole request. A key with credential management
    // but no bio enrollment allows 0x07, so 0x0C leaves 0x08 over and is unauthorized.
    if ((permissions & ~allowed) != 0) return kCtap2ErrUnauthorizedPermission;
    return kCtap2Ok;
  }

  bool auth_blocked() const { return key_.ram.consecutive_pin_failures >= kPinAttemptsPerPowerUp; }

  // A PIN is set and may still be tried.
  Status pin_usable() const {
    // The order decides which status wins: a PIN with no retries left is reported as blocked even
    // when the limit on failures in a row has been reached too.
    if (!key_.stored.pin) return kCtap2ErrPinNotSet;
    if (key_.stored.pin_retries <= 0) return kCtap2ErrPinBlocked;
    if (auth_blocked()) return kCtap2ErrPinAuthBlocked;
    return kCtap2Ok;
  }

  // The shared secret with the platform key of the request.
  Status agree() {
    // A platform key that cannot be read and one that yields no shared point are answered alike,
    // and shared_ is left untouched in both cases.
    const auto platform_key = ec_key_from_cose(*request_.key_agreement);
    if (!platform_key) return kCtap1ErrInvalidParameter;
    const auto z = key_.ram.key_agreement.shared_x(*platform_key);
    if (!z) return kCtap1ErrInvalidParameter;
    shared_ = protocol_->shared_secret(*z);
    return kCtap2Ok;
  }

  // pinHashEnc against the stored PIN. Every attempt costs a retry, given back when it is right;
  // a wrong one also changes the key agreement key, so the platform must agree afresh.
  Status check_pin() {
    // Counted down before the decryption, so a hash that cannot be decrypted costs a retry just
    // like a wrong one.
    --key_.stored.pin_retries;
    const auto hash = protocol_->decrypt(shared_, *request_.pin_hash_enc);
    if (!hash || !equal_secrets(*hash, key_.stored.pin->hash)) {
      key_.ram.key_agreement = EcKey::generate();
      ++key_.ram.consecutive_pin_failures;
      // With one retry left, a wrong PIN brings the count to 0 and answers kCtap2ErrPinBlocked,
      // whatever the count of failures in a row says.
      if (key_.stored.pin_retries <= 0) return kCtap2ErrPinBlocked;
      if (auth_blocked()) return kCtap2ErrPinAuthBlocked;
      return kCtap2ErrPinInvalid;
    }
    key_.ram.consecutive_pin_failures = 0;
    key_.stored.pin_retries = kMaxPinRetries;
    return kCtap2Ok;
  }

  // newPinEnc: 64 bytes of PIN padded with zeros, the PIN within the key's length rules. Like a
  // real key, the model keeps only the PIN's hash and length and wipes the decrypted PIN, so
  // that a test searching memory for a PIN finds what the program left, not the key.
  Status read_new_pin(StoredPin& stored) const {
    auto padded = protocol_->decrypt(shared_, *request_.new_pin_enc);
    if (!padded || padded->size() != kPaddedPinSize) return kCtap1ErrInvalidParameter;
    // Drops the zero padding from the end: "1234" arrives as 31 32 33 34 and 60 zeros, and leaves
    // a length of 4. A block of zeros alone gives an empty PIN.
    std::size_t length = padded->size();
    while (length > 0 && (*padded)[length - 1] == 0) --length;
    const std::span<const std::uint8_t> pin(padded->data(), length);
    // The span points into the decrypted buffer, so the hash and the count must be taken before
    // the wipe below. stored is filled even when the PIN is then refused, which is why callers
    // pass a local.
    stored = StoredPin{pin_hash(pin), code_points(pin)};
    const bool too_long = pin.size() > kMaxPinBytes;
    OPENSSL_cleanse(padded->data(), padded->size());
    // The upper limit counts bytes and the lower one code points: four letters é take 8 bytes but
    // count as 4 towards the minimum.
    if (too_long || stored.code_points < key_.min_pin_length()) return kCtap2ErrPinPolicyViolation;
    return kCtap2Ok;
  }

  Authenticator& key_;
  const Request& request_;
  // Empty until select_protocol has succeeded; the steps that use it do not check again.
  std::optional<PinProtocol> protocol_;
  // Filled by agree, and specific to this request's platform key.
  Bytes shared_;
};

}  // namespace

std::vector<std::uint8_t> client_pin(Authenticator& key, std::span<const std::uint8_t> parameters) {
  // Holds either the parsed map or the status that says why it could not be read.
  auto map = read_parameter_map(parameters);
  if (const auto* status = std::get_if<std::uint8_t>(&map)) return status_reply(*status);
  RequestMembers members(std::get<Value>(map));
  Request request;
  request.protocol = members.unsigned_number(0x01);
  request.subcommand = members.unsigned_number(0x02);
  request.key_agreement = members.map(0x03);
  request.pin_uv_auth_param = members.bytes(0x04);
  request.new_pin_enc = members.bytes(0x05);
  request.pin_hash_enc = members.bytes(0x06);
  request.permissions = members.unsigned_number(0x09);
  request.rp_id = members.text(0x0A);
  // One check after all the reads covers them together, and it comes first, so a member in error
  // is reported ahead of a missing subcommand.
  if (members.error()) return status_reply(members.error());
  if (!request.subcommand) return status_reply(kCtap2ErrMissingParameter);
  return ClientPin(key, request).answer();
}

}  // namespace softkey
