#include "softkey/make_credential.hpp"

#include <algorithm>
#include <memory>
#include <variant>

#include "softkey/attestation.hpp"
#include "softkey/authenticator_data.hpp"
#include "softkey/credential_lookup.hpp"
#include "softkey/credential_request_members.hpp"
#include "softkey/ctap_reply.hpp"
#include "softkey/hmac_secret_extension.hpp"
#include "softkey/request_cbor.hpp"
#include "softkey/user_verification.hpp"

namespace softkey {
namespace {

using qvd::cbor::Value;

constexpr std::size_t kAaguidSize = 16;

struct Request {
  VerificationRequest verification;
  std::optional<std::string> rp_name;
  Bytes user_id;
  std::optional<std::string> user_name;
  std::optional<std::string> user_display_name;
  std::vector<std::int64_t> algorithms;  // those of type "public-key", in order
  std::vector<Bytes> exclude_ids;
  bool hmac_secret = false;
  RequestOptions options;
};

// pubKeyCredParams: every entry must be well formed, though only "public-key" ones count.
std::uint8_t read_algorithms(const qvd::cbor::Array& parameters, std::vector<std::int64_t>& algorithms) {
  for (const Value& parameter : parameters) {
    if (parameter.as_map() == nullptr) return kCtap2ErrCborUnexpectedType;
    const Value* alg = parameter.find("alg");
    RequestMembers members(parameter);
    const auto type = members.text("type");
    if (members.error() || (alg != nullptr && !alg->as_int())) return kCtap2ErrCborUnexpectedType;
    if (alg == nullptr || !type) return kCtap2ErrMissingParameter;
    if (*type == "public-key") algorithms.push_back(*alg->as_int());
  }
  return kCtap2Ok;
}

std::uint8_t read_entities(RequestMembers& members, Request& request) {
  const Value* rp = members.map(2);
  const Value* user = members.map(3);
  if (members.error()) return members.error();
  if (rp == nullptr || user == nullptr) return kCtap2ErrMissingParameter;
  RequestMembers rp_members(*rp);
  RequestMembers user_members(*user);
  const auto rp_id = rp_members.text("id");
  request.rp_name = rp_members.text("name");
  const auto user_id = user_members.bytes("id");
  request.user_name = user_members.text("name");
  request.user_display_name = user_members.text("displayName");
  if (const std::uint8_t error = rp_members.error() ? rp_members.error() : user_members.error()) return error;
  if (!rp_id || !user_id) return kCtap2ErrMissingParameter;
  request.verification.rp_id = *rp_id;
  request.user_id = *user_id;
  return kCtap2Ok;
}

std::variant<Request, std::uint8_t> read_request(const Authenticator& key, std::span<const std::uint8_t> parameters) {
  auto map = read_parameter_map(parameters);
  if (const auto* status = std::get_if<std::uint8_t>(&map)) return *status;
  RequestMembers members(std::get<Value>(map));
  Request request;
  const auto client_data_hash = members.bytes(1);
  const qvd::cbor::Array* algorithms = members.array(4);
  const qvd::cbor::Array* exclude_list = members.array(5);
  const Value* extensions = members.map(6);
  const Value* options = members.map(7);
  request.verification.pin_uv_auth_param = members.bytes(8);
  request.verification.pin_uv_auth_protocol = members.unsigned_number(9);
  if (members.error()) return members.error();
  if (const std::uint8_t status = read_entities(members, request)) return status;
  if (!client_data_hash || algorithms == nullptr) return kCtap2ErrMissingParameter;
  request.verification.client_data_hash = *client_data_hash;
  if (const std::uint8_t status = read_algorithms(*algorithms, request.algorithms)) return status;

  auto excluded = read_credential_list(key.capabilities, exclude_list);
  if (const auto* status = std::get_if<std::uint8_t>(&excluded)) return *status;
  request.exclude_ids = std::move(std::get<std::vector<Bytes>>(excluded));
  const auto hmac_secret =
      read_hmac_secret_request(key, extensions == nullptr ? nullptr : extensions->find("hmac-secret"));
  if (const auto* status = std::get_if<std::uint8_t>(&hmac_secret)) return *status;
  request.hmac_secret = std::get<bool>(hmac_secret);
  auto read_options_result = read_options(options);
  if (const auto* status = std::get_if<std::uint8_t>(&read_options_result)) return *status;
  request.options = std::get<RequestOptions>(read_options_result);
  request.verification.uv = request.options.uv;
  return request;
}

class MakeCredential : public std::enable_shared_from_this<MakeCredential> {
 public:
  MakeCredential(Authenticator& key, Request request)
      : key_(key), request_(std::move(request)), user_(key, request_.verification, kPermissionMakeCredential) {}

  CtapAnswer answer() { return key_.capabilities.ctap21 ? in_ctap21_order() : in_ctap20_order(); }

 private:
  CtapAnswer in_ctap21_order() {
    if (user_.is_selection_probe()) return user_.answer_selection_probe();
    if (const std::uint8_t status = user_.check_protocol()) return status_reply(status);
    if (const std::uint8_t status = choose_algorithm()) return status_reply(status);
    if (const std::uint8_t status = check_options(kCtap2ErrInvalidOption)) return status_reply(status);
    if (const std::uint8_t status = user_.check_always_uv()) return status_reply(status);
    if (const std::uint8_t status = user_.require_verification(uv_not_required())) return status_reply(status);
    if (const std::uint8_t status = user_.check_token()) return status_reply(status);
    return after_touch();
  }

  CtapAnswer in_ctap20_order() {
    if (excluded()) return excluded_after_touch();
    if (const std::uint8_t status = choose_algorithm()) return status_reply(status);
    if (const std::uint8_t status = check_options(kCtap2ErrUnsupportedOption)) return status_reply(status);
    if (user_.is_selection_probe()) return user_.answer_selection_probe();
    if (const std::uint8_t status = user_.check_protocol()) return status_reply(status);
    if (const std::uint8_t status = user_.check_token()) return status_reply(status);
    if (const std::uint8_t status = user_.check_always_uv()) return status_reply(status);
    if (const std::uint8_t status = user_.require_verification(uv_not_required())) return status_reply(status);
    return after_touch();
  }

  std::uint8_t choose_algorithm() {
    const auto& supported = key_.capabilities.algorithms;
    for (const std::int64_t algorithm : request_.algorithms) {
      const bool made = algorithm == kCoseEs256 || algorithm == kCoseEdDsa;
      if (made && std::find(supported.begin(), supported.end(), algorithm) != supported.end()) {
        algorithm_ = algorithm;
        return kCtap2Ok;
      }
    }
    return kCtap2ErrUnsupportedAlgorithm;
  }

  std::uint8_t check_options(std::uint8_t without_built_in_uv) {
    if (const std::uint8_t status = user_.check_uv_option(without_built_in_uv)) return status;
    if (resident() && !key_.capabilities.resident_keys) return kCtap2ErrUnsupportedOption;
    if (request_.options.up == false) return kCtap2ErrInvalidOption;
    return kCtap2Ok;
  }

  bool resident() const { return request_.options.rk == true; }
  bool uv_not_required() const { return key_.capabilities.make_cred_uv_not_required && !resident(); }

  bool excluded() const {
    return std::any_of(request_.exclude_ids.begin(), request_.exclude_ids.end(), [this](const Bytes& id) {
      return find_credential(key_, request_.verification.rp_id, id).has_value();
    });
  }

  CtapAnswer excluded_after_touch() const {
    return TouchWait{[] { return status_reply(kCtap2ErrCredentialExcluded); }, kCtap2ErrCredentialExcluded};
  }

  // The user's touch, or built-in UV at it (which shows presence too), then the exclude list
  // and the credential.
  CtapAnswer after_touch() {
    if (!user_.uses_built_in_uv()) {
      if (excluded()) return excluded_after_touch();
      return TouchWait{[self = shared_from_this()] { return self->make(); }};
    }
    if (const std::uint8_t status = user_.check_uv_retries()) return status_reply(status);
    return TouchWait{[self = shared_from_this()] {
      if (const std::uint8_t status = self->user_.match_built_in_uv()) return status_reply(status);
      if (self->excluded()) return status_reply(kCtap2ErrCredentialExcluded);
      return self->make();
    }};
  }

  std::vector<std::uint8_t> make() {
    const std::string& rp_id = request_.verification.rp_id;
    const Bytes rp_id_hash = sha256(bytes_of(rp_id));
    const SealedCredential credential =
        seal_credential(key_.stored.key_wrapping_secret, rp_id_hash, algorithm_, request_.hmac_secret);
    if (resident()) {
      if (const std::uint8_t status = store(credential)) return status_reply(status);
    }
    user_.end_token_use();
    qvd::cbor::Map extensions;
    if (request_.hmac_secret) extensions.emplace_back(Value::text("hmac-secret"), Value::boolean(true));
    Bytes aaguid = key_.capabilities.aaguid;
    aaguid.resize(kAaguidSize);
    const bool reports_uv = user_.user_verified() && !key_.config.leaves_uv_flag_clear;
    const std::uint8_t flags = kFlagUserPresent | (reports_uv ? kFlagUserVerified : 0);
    const Bytes data =
        authenticator_data(rp_id_hash, flags, ++key_.stored.sign_count,
                           AttestedCredential{aaguid, credential.id, credential.key.cose_key()}, extensions);
    AttestationStatement attestation = attest(key_, credential.key, data, request_.verification.client_data_hash);
    return ok_reply(Value::map({{Value::integer(1), Value::text(std::move(attestation.format))},
                                {Value::integer(2), Value::bytes(data)},
                                {Value::integer(3), std::move(attestation.statement)}}));
  }

  std::uint8_t store(const SealedCredential& credential) {
    auto& credentials = key_.stored.credentials;
    std::erase_if(credentials, [this](const ResidentCredential& stored) {
      return stored.rp_id == request_.verification.rp_id && stored.user_id == request_.user_id;
    });
    if (key_.remaining_discoverable_credentials() == 0) return kCtap2ErrKeyStoreFull;
    credentials.push_back({.rp_id = request_.verification.rp_id,
                           .rp_name = request_.rp_name,
                           .user_id = request_.user_id,
                           .user_name = request_.user_name,
                           .user_display_name = request_.user_display_name,
                           .credential_id = credential.id,
                           .public_key = credential.key.cose_key(),
                           .cred_protect = std::nullopt});
    return kCtap2Ok;
  }

  Authenticator& key_;
  Request request_;
  UserVerification user_;
  std::int64_t algorithm_ = kCoseEs256;
};

}  // namespace

CtapAnswer make_credential(Authenticator& key, std::span<const std::uint8_t> parameters) {
  auto request = read_request(key, parameters);
  if (const auto* status = std::get_if<std::uint8_t>(&request)) return status_reply(*status);
  return std::make_shared<MakeCredential>(key, std::move(std::get<Request>(request)))->answer();
}

}  // namespace softkey
