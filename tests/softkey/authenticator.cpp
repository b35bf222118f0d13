#include "softkey/authenticator.hpp"

#include <algorithm>

#include "softkey/attestation_certificate.hpp"
#include "softkey/ctap_status.hpp"
#include "softkey/info_encoding.hpp"
#include "softkey/pin_text.hpp"
#include "softkey/request_cbor.hpp"

namespace softkey {
namespace {

using qvd::cbor::Value;

// The first value listed under `name`, as a key reads its own table.
std::optional<bool> option(const Value* options, std::string_view name) {
  if (options == nullptr || options->as_map() == nullptr) return std::nullopt;
  for (const auto& [key, value] : *options->as_map()) {
    if (key.as_text() != nullptr && *key.as_text() == name) return value.as_bool();
  }
  return std::nullopt;
}

bool lists_text(const Value* list, std::string_view text) {
  if (list == nullptr || list->as_array() == nullptr) return false;
  return std::any_of(list->as_array()->begin(), list->as_array()->end(),
                     [text](const Value& item) { return item.as_text() != nullptr && *item.as_text() == text; });
}

Bytes aaguid_of(const Value& info) {
  const Value* aaguid = info.find(3);
  return aaguid != nullptr && aaguid->as_bytes() != nullptr ? *aaguid->as_bytes() : Bytes{};
}

// The factory state with what the configuration presets on top: a PIN, retry counters and the
// settings its getInfo starts with.
StoredState initial_state(const KeyConfig& config, const Value& info) {
  const Value* options = info.find(4);
  EcKey attestation_key = EcKey::generate();
  Bytes certificate = issue_attestation_certificate(attestation_key, aaguid_of(info), config.serial);
  StoredState stored = factory_state(std::move(attestation_key), std::move(certificate));
  const std::optional<std::string> pin =
      config.pin ? config.pin
                 : (option(options, "clientPin") == true ? std::optional<std::string>(kDefaultPin) : std::nullopt);
  if (pin) stored.pin = StoredPin{pin_hash(bytes_of(*pin)), code_points(bytes_of(*pin))};
  stored.pin_retries = config.pin_retries;
  stored.uv_retries = config.uv_retries;
  stored.always_uv = option(options, "alwaysUv") == true;
  if (const Value* force = info.find(0x0C)) stored.force_pin_change = force->as_bool() == true;
  if (const Value* length = info.find(0x0D)) stored.min_pin_length = length->as_uint().value_or(0);
  return stored;
}

void read_credential_capabilities(const Value& info, Capabilities& capabilities) {
  const Value* options = info.find(4);
  capabilities.aaguid = aaguid_of(info);
  if (const Value* algorithms = info.find(0x0A); algorithms != nullptr && algorithms->as_array() != nullptr) {
    for (const Value& algorithm : *algorithms->as_array()) {
      const Value* alg = algorithm.find("alg");
      if (alg != nullptr && alg->as_int()) capabilities.algorithms.push_back(*alg->as_int());
    }
  }
  if (capabilities.algorithms.empty()) capabilities.algorithms = {kCoseEs256};
  capabilities.resident_keys = option(options, "rk") == true;
  capabilities.make_cred_uv_not_required = option(options, "makeCredUvNotRqd") == true;
  capabilities.hmac_secret = lists_text(info.find(2), "hmac-secret");
  auto number = [&info](std::int64_t member) -> std::optional<std::uint64_t> {
    const Value* value = info.find(member);
    return value != nullptr ? value->as_uint() : std::nullopt;
  };
  capabilities.max_message_size = number(0x05);
  capabilities.max_credential_count_in_list = number(0x07);
  capabilities.max_credential_id_length = number(0x08);
}

}  // namespace

StoredState factory_state(EcKey attestation_key, Bytes attestation_certificate) {
  StoredState stored{.attestation_key = std::move(attestation_key),
                     .attestation_certificate = std::move(attestation_certificate)};
  stored.key_wrapping_secret = random_bytes(32);
  return stored;
}

bool Capabilities::supports_protocol(std::uint64_t number) const {
  return std::find(pin_protocols.begin(), pin_protocols.end(), number) != pin_protocols.end();
}

Capabilities capabilities_of(const KeyConfig& config) {
  Capabilities capabilities;
  const auto info = read_cbor(info_reply_cbor(config));
  if (!info) return capabilities;
  const Value* versions = info->find(1);
  const Value* options = info->find(4);
  capabilities.ctap21 = lists_text(versions, "FIDO_2_1");
  if (const Value* protocols = info->find(6); protocols != nullptr && protocols->as_array() != nullptr) {
    for (const Value& number : *protocols->as_array()) {
      if (number.as_uint()) capabilities.pin_protocols.push_back(*number.as_uint());
    }
  }
  capabilities.client_pin = option(options, "clientPin").has_value();
  capabilities.permission_tokens = capabilities.ctap21 || option(options, "pinUvAuthToken") == true;
  capabilities.built_in_uv = option(options, "uv").has_value();
  capabilities.uv_configured = option(options, "uv") == true;
  capabilities.authenticator_config = option(options, "authnrCfg") == true;
  capabilities.set_min_pin_length = option(options, "setMinPINLength") == true;
  capabilities.always_uv = option(options, "alwaysUv").has_value();
  const bool standard = option(options, "credMgmt") == true;
  const bool preview = option(options, "credentialMgmtPreview") == true;
  capabilities.credential_management = standard || preview;
  capabilities.bio_enrollment =
      option(options, "bioEnroll").has_value() || option(options, "userVerificationMgmtPreview").has_value();
  capabilities.large_blobs = option(options, "largeBlobs").has_value();
  read_credential_capabilities(*info, capabilities);
  capabilities.ignores_ids_past_list_limit = config.ignores_ids_past_list_limit;
  capabilities.unknown_client_pin_subcommand_status = config.unknown_client_pin_subcommand_status;
  if (const Value* max_rp_ids = info->find(0x10))
    capabilities.max_rp_ids_for_min_pin_length = max_rp_ids->as_uint().value_or(0);
  if (config.credential_management_commands) {
    capabilities.credential_management_commands = *config.credential_management_commands;
  } else {
    // Keys of CTAP 2.1 still answer the preview command, which older clients send.
    if (standard)
      capabilities.credential_management_commands = {kCtapCredentialManagement, kCtapCredentialManagementPreview};
    if (preview) capabilities.credential_management_commands.insert(kCtapCredentialManagementPreview);
  }
  if (config.bio_enrollment_commands) {
    capabilities.bio_enrollment_commands = *config.bio_enrollment_commands;
  } else {
    if (option(options, "bioEnroll").has_value()) capabilities.bio_enrollment_commands = {kCtapBioEnrollment, kCtapBioEnrollmentPreview};
    if (option(options, "userVerificationMgmtPreview").has_value()) capabilities.bio_enrollment_commands.insert(kCtapBioEnrollmentPreview);
  }
  return capabilities;
}

Authenticator::Authenticator(const KeyConfig& key_config, qvd::Clock& key_clock)
    : config(key_config),
      clock(key_clock),
      capabilities(capabilities_of(key_config)),
      stored(initial_state(key_config, read_cbor(info_reply_cbor(key_config)).value_or(Value::map({})))),
      ram{EcKey::generate()} {}

void Authenticator::power_up() {
  ram = VolatileState{EcKey::generate()};
  presence.power_up(clock.now());
}

PinUvAuthToken& Authenticator::new_token(std::uint8_t protocol, std::uint8_t permissions,
                                         std::optional<std::string> rp_id) {
  ram.token = PinUvAuthToken{random_bytes(32), protocol, permissions, std::move(rp_id)};
  return *ram.token;
}

std::uint64_t Authenticator::min_pin_length() const { return std::max(stored.min_pin_length, kDefaultMinPinLength); }

bool Authenticator::protected_by_user_verification() const { return stored.pin.has_value() || built_in_uv_ready(); }

std::uint8_t Authenticator::match_built_in_uv() {
  if (faults.uv_mismatches > 0) {
    --faults.uv_mismatches;
    --stored.uv_retries;
    return stored.uv_retries <= 0 ? kCtap2ErrUvBlocked : kCtap2ErrUvInvalid;
  }
  stored.uv_retries = kMaxUvRetries;
  return kCtap2Ok;
}

bool Authenticator::built_in_uv_ready() const {
  if (!capabilities.bio_enrollment_commands.empty()) return !stored.fingerprints.empty();
  return capabilities.uv_configured;
}

std::size_t Authenticator::remaining_discoverable_credentials() const {
  const std::size_t stored_count = stored.credentials.size();
  return config.discoverable_capacity > stored_count ? config.discoverable_capacity - stored_count : 0;
}

}  // namespace softkey
