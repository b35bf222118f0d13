#include "softkey/get_assertion.hpp"

#include <chrono>
#include <deque>
#include <memory>
#include <variant>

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

constexpr std::chrono::seconds kNextAssertionWindow{30};

struct Request {
  VerificationRequest verification;
  bool allow_list = false;  // a non-empty one came
  std::vector<Bytes> allowed_ids;
  std::optional<Value> hmac_secret;
  RequestOptions options;
};

std::variant<Request, std::uint8_t> read_request(const Authenticator& key, std::span<const std::uint8_t> parameters) {
  auto map = read_parameter_map(parameters);
  if (const auto* status = std::get_if<std::uint8_t>(&map)) return *status;
  RequestMembers members(std::get<Value>(map));
  Request request;
  const auto rp_id = members.text(1);
  const auto client_data_hash = members.bytes(2);
  const qvd::cbor::Array* allow_list = members.array(3);
  const Value* extensions = members.map(4);
  const Value* options = members.map(5);
  request.verification.pin_uv_auth_param = members.bytes(6);
  request.verification.pin_uv_auth_protocol = members.unsigned_number(7);
  if (members.error()) return members.error();
  if (!rp_id || !client_data_hash) return kCtap2ErrMissingParameter;
  request.verification.rp_id = *rp_id;
  request.verification.client_data_hash = *client_data_hash;

  auto allowed = read_credential_list(key.capabilities, allow_list);
  if (const auto* status = std::get_if<std::uint8_t>(&allowed)) return *status;
  request.allow_list = allow_list != nullptr && !allow_list->empty();
  request.allowed_ids = std::move(std::get<std::vector<Bytes>>(allowed));
  if (const Value* input = extensions == nullptr ? nullptr : extensions->find("hmac-secret")) {
    request.hmac_secret = *input;
  }
  auto read_options_result = read_options(options);
  if (const auto* status = std::get_if<std::uint8_t>(&read_options_result)) return *status;
  request.options = std::get<RequestOptions>(read_options_result);
  request.verification.uv = request.options.uv;
  return request;
}

qvd::cbor::Value user_of(const ResidentCredential& credential, bool user_verified) {
  qvd::cbor::Map user{{Value::text("id"), Value::bytes(credential.user_id)}};
  // Who the user is, only to someone who verified being that user.
  if (user_verified && credential.user_name) user.emplace_back(Value::text("name"), Value::text(*credential.user_name));
  if (user_verified && credential.user_display_name) {
    user.emplace_back(Value::text("displayName"), Value::text(*credential.user_display_name));
  }
  return Value::map(std::move(user));
}

// The assertions of one getAssertion: the first, and those its getNextAssertions give.
struct Assertions {
  Authenticator& key;
  Bytes rp_id_hash;
  Bytes client_data_hash;
  bool user_present = false;
  bool user_verified = false;
  bool with_credential = true;
  std::optional<HmacSecretInput> hmac_secret;
  std::deque<FoundCredential> credentials;

  std::vector<std::uint8_t> sign_next(std::optional<std::size_t> count) {
    const FoundCredential credential = std::move(credentials.front());
    credentials.pop_front();
    qvd::cbor::Map extensions;
    if (hmac_secret) {
      if (auto output = hmac_secret_output(*hmac_secret, credential.sealed, user_verified)) {
        extensions.emplace_back(Value::text("hmac-secret"), Value::bytes(std::move(*output)));
      }
    }
    const bool reports_uv = user_verified && !key.config.leaves_uv_flag_clear;
    const std::uint8_t flags = (user_present ? kFlagUserPresent : 0) | (reports_uv ? kFlagUserVerified : 0);
    const Bytes data = authenticator_data(rp_id_hash, flags, ++key.stored.sign_count, std::nullopt, extensions);
    Bytes signed_data = data;
    signed_data.insert(signed_data.end(), client_data_hash.begin(), client_data_hash.end());
    qvd::cbor::Map reply;
    if (with_credential) {
      reply.emplace_back(Value::integer(1), Value::map({{Value::text("id"), Value::bytes(credential.sealed.id)},
                                                        {Value::text("type"), Value::text("public-key")}}));
    }
    reply.emplace_back(Value::integer(2), Value::bytes(data));
    reply.emplace_back(Value::integer(3), Value::bytes(credential.sealed.key.sign(signed_data)));
    if (credential.resident) reply.emplace_back(Value::integer(4), user_of(*credential.resident, user_verified));
    if (count) reply.emplace_back(Value::integer(5), Value::integer(static_cast<std::int64_t>(*count)));
    return ok_reply(Value::map(std::move(reply)));
  }
};

class GetAssertion : public std::enable_shared_from_this<GetAssertion> {
 public:
  GetAssertion(Authenticator& key, Request request)
      : key_(key), request_(std::move(request)), user_(key, request_.verification, kPermissionGetAssertion) {}

  CtapAnswer answer() {
    key_.ram.next_assertions.reset();
    locate();
    return key_.capabilities.ctap21 ? in_ctap21_order() : in_ctap20_order();
  }

 private:
  CtapAnswer in_ctap21_order() {
    if (user_.is_selection_probe()) return user_.answer_selection_probe();
    if (const std::uint8_t status = user_.check_protocol()) return status_reply(status);
    if (const std::uint8_t status = check_options(kCtap2ErrInvalidOption, kCtap2ErrUnsupportedOption)) {
      return status_reply(status);
    }
    if (const std::uint8_t status = check_always_uv()) return status_reply(status);
    if (const std::uint8_t status = user_.check_token()) return status_reply(status);
    if (const std::uint8_t status = read_hmac_secret()) return status_reply(status);
    if (found_.empty()) return status_reply(kCtap2ErrNoCredentials);
    return after_touch();
  }

  CtapAnswer in_ctap20_order() {
    if (user_.is_selection_probe()) return user_.answer_selection_probe();
    if (const std::uint8_t status = user_.check_protocol()) return status_reply(status);
    if (const std::uint8_t status = user_.check_token()) return status_reply(status);
    if (const std::uint8_t status = check_options(kCtap2ErrUnsupportedOption, kCtap2ErrInvalidOption)) {
      return status_reply(status);
    }
    if (const std::uint8_t status = check_always_uv()) return status_reply(status);
    if (const std::uint8_t status = read_hmac_secret()) return status_reply(status);
    return after_touch();
  }

  void locate() {
    const std::string& rp_id = request_.verification.rp_id;
    if (!request_.allow_list) {
      found_ = discoverable_credentials(key_, rp_id);
      return;
    }
    for (const Bytes& id : request_.allowed_ids) {
      if (auto credential = find_credential(key_, rp_id, id)) {
        found_.push_back(std::move(*credential));
        return;
      }
    }
  }

  std::uint8_t check_options(std::uint8_t without_built_in_uv, std::uint8_t with_rk) {
    if (const std::uint8_t status = user_.check_uv_option(without_built_in_uv)) return status;
    if (request_.options.rk) return with_rk;
    return kCtap2Ok;
  }

  bool user_present() const { return request_.options.up != false; }

  // A probe without user presence is allowed even with alwaysUv.
  std::uint8_t check_always_uv() { return user_present() ? user_.check_always_uv() : kCtap2Ok; }

  std::uint8_t read_hmac_secret() {
    auto input = read_hmac_secret_input(key_, request_.hmac_secret ? &*request_.hmac_secret : nullptr);
    if (const auto* status = std::get_if<std::uint8_t>(&input)) return *status;
    hmac_secret_ = std::move(std::get<std::optional<HmacSecretInput>>(input));
    return kCtap2Ok;
  }

  // The user's touch when "up" is not false, or built-in UV at a touch (which shows presence too).
  CtapAnswer after_touch() {
    if (user_.uses_built_in_uv()) {
      if (const std::uint8_t status = user_.check_uv_retries()) return status_reply(status);
      return TouchWait{[self = shared_from_this()] {
        if (const std::uint8_t status = self->user_.match_built_in_uv()) return status_reply(status);
        return self->respond();
      }};
    }
    if (!user_present()) return respond();
    return TouchWait{[self = shared_from_this()] { return self->respond(); }};
  }

  std::vector<std::uint8_t> respond() {
    if (found_.empty()) return status_reply(kCtap2ErrNoCredentials);
    if (user_present()) user_.end_token_use();
    const bool single_allowed = request_.allow_list && request_.allowed_ids.size() == 1;
    auto assertions = std::make_shared<Assertions>(
        Assertions{.key = key_,
                   .rp_id_hash = sha256(bytes_of(request_.verification.rp_id)),
                   .client_data_hash = request_.verification.client_data_hash,
                   .user_present = user_present(),
                   .user_verified = user_.user_verified(),
                   .with_credential = !(single_allowed && key_.config.omits_credential_of_single_allowed_id),
                   .hmac_secret = std::move(hmac_secret_),
                   .credentials = std::deque<FoundCredential>(found_.begin(), found_.end())});
    const std::size_t count = found_.size();
    if (count > 1) {
      key_.ram.next_assertions = NextAssertions{[assertions] { return assertions->sign_next(std::nullopt); }, count - 1,
                                                key_.ram.ctap_requests, key_.clock.now()};
    }
    return assertions->sign_next(count > 1 ? std::optional<std::size_t>(count) : std::nullopt);
  }

  Authenticator& key_;
  Request request_;
  UserVerification user_;
  std::vector<FoundCredential> found_;
  std::optional<HmacSecretInput> hmac_secret_;
};

}  // namespace

CtapAnswer get_assertion(Authenticator& key, std::span<const std::uint8_t> parameters) {
  auto request = read_request(key, parameters);
  if (const auto* status = std::get_if<std::uint8_t>(&request)) {
    key.ram.next_assertions.reset();
    return status_reply(*status);
  }
  return std::make_shared<GetAssertion>(key, std::move(std::get<Request>(request)))->answer();
}

CtapAnswer get_next_assertion(Authenticator& key) {
  auto& pending = key.ram.next_assertions;
  const auto now = key.clock.now();
  if (!pending || pending->last_request + 1 != key.ram.ctap_requests || now - pending->last_at > kNextAssertionWindow) {
    pending.reset();
    return status_reply(kCtap2ErrNotAllowed);
  }
  std::vector<std::uint8_t> reply = pending->next();
  pending->last_request = key.ram.ctap_requests;
  pending->last_at = now;
  if (--pending->left == 0) pending.reset();
  return reply;
}

}  // namespace softkey
