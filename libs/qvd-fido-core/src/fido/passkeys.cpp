#include "fido/passkeys.hpp"

#include "ctap2/credential_management.hpp"
#include "fido/failure_rules.hpp"
#include "fido/hex_text.hpp"
#include "fido/operation_texts.hpp"
#include "fido/passkey_failures.hpp"
#include "fido/pin_failures.hpp"
#include "fido/sessions.hpp"
#include "qvd/log.hpp"

namespace qvd::fido {
namespace {

bool pin_supplied(const OptionalPin& pin) { return pin && !pin->empty(); }

// Without a PIN nothing is managed: the answer tells whether the key has a PIN to enter or
// needs one set first (`pin_needed`).
Failure answer_without_pin(FidoSession& session, std::string_view pin_needed) {
  auto info = session.device.get_info();
  if (!info) return info.failure();
  if (info->option("clientPin").value_or(false)) return fail(std::string(kEnterPin));
  return fail(std::string(pin_needed));
}

// Opens the key and checks what every passkey request checks before it manages anything.
// Returns the open key, or the request's answer when it ends here.
Result<FidoSession> open_for_passkeys(DeviceService& service, const OptionalPin& pin, std::string_view pin_needed,
                                      const ExpectedKey& expected = std::nullopt) {
  auto session = open_fido_session(service, ctap2::ClientSettings{}, expected);
  if (!session) return session.failure();
  if (!pin_supplied(pin)) return answer_without_pin(*session, pin_needed);
  if (auto guard = check_forced_pin_change(pin->view(), session->force_pin_change_pending); !guard) {
    return guard.failure();
  }
  return session;
}

PasskeyEntryDto passkey_entry(const ctap2::RelyingPartyEntry& party, const ctap2::StoredCredential& credential) {
  return PasskeyEntryDto{.credential_id = to_hex(credential.credential_id),
                         .rp_id = party.id,
                         .rp_name = party.name,
                         .user_name = credential.user_name,
                         .user_display_name = credential.user_display_name,
                         .user_id = to_hex(credential.user_id),
                         .rpid_hash = to_hex(party.id_hash)};
}

// One relying party's credentials under a fresh token. A failure leaves the party out.
std::vector<PasskeyEntryDto> passkeys_of(ctap2::Device& device, const SecretText& pin,
                                         const ctap2::RelyingPartyEntry& party) {
  auto credentials = [&]() -> Result<std::vector<ctap2::StoredCredential>> {
    auto management = ctap2::CredentialManagement::with_pin(device, pin.view());
    if (!management) return management.failure();
    return management->credentials(party.id_hash);
  }();
  std::vector<PasskeyEntryDto> entries;
  if (!credentials) {
    const Resolution resolved = resolve_failure(credentials.failure(), kRelyingPartyCredentialsRules);
    if (resolved.is_failure()) {
      log(LogLevel::Warn, kServiceLogTarget, fill_lead_in(kRelyingPartyCredentialsWarning, resolved.failure.text));
    }
    return entries;
  }
  for (const ctap2::StoredCredential& credential : *credentials) entries.push_back(passkey_entry(party, credential));
  return entries;
}

}  // namespace

Result<PasskeyMetadataDto> get_passkey_metadata(DeviceService& service, const OptionalPin& pin,
                                                const ExpectedKey& expected) {
  auto session = open_for_passkeys(service, pin, kPinNeededForPasskeyCount, expected);
  if (!session) return session.failure();
  auto metadata = [&]() -> Result<ctap2::CredsMetadata> {
    auto management = ctap2::CredentialManagement::with_pin(session->device, pin->view());
    if (!management) return management.failure();
    return management->metadata();
  }();
  if (!metadata) {
    const Resolution resolved = resolve_failure(metadata.failure(), kPasskeyCountRules);
    if (resolved.is_failure()) return resolved.failure;
    return PasskeyMetadataDto{};
  }
  return PasskeyMetadataDto{
      .existing_resident_credentials_count = metadata->existing_resident_credentials_count,
      .max_possible_remaining_resident_credentials_count = metadata->max_possible_remaining_resident_credentials_count};
}

Result<std::vector<PasskeyEntryDto>> list_passkeys(DeviceService& service, const OptionalPin& pin) {
  auto session = open_for_passkeys(service, pin, kPinNeededForPasskeyList);
  if (!session) return session.failure();
  auto parties = [&]() -> Result<std::vector<ctap2::RelyingPartyEntry>> {
    auto management = ctap2::CredentialManagement::with_pin(session->device, pin->view());
    if (!management) return management.failure();
    return management->relying_parties();
  }();
  std::vector<PasskeyEntryDto> entries;
  if (!parties) {
    const Resolution resolved = resolve_failure(parties.failure(), kRelyingPartyListingRules);
    if (resolved.is_failure()) return resolved.failure;
    return entries;
  }
  for (const ctap2::RelyingPartyEntry& party : *parties) {
    for (PasskeyEntryDto& entry : passkeys_of(session->device, *pin, party)) entries.push_back(std::move(entry));
  }
  return entries;
}

Result<void> delete_passkey(DeviceService& service, const std::string& credential_id, const OptionalPin& pin) {
  auto id = from_hex(credential_id);
  if (!id) return with_lead_in(kInvalidCredentialIdLeadIn, id.failure());
  auto session = open_for_passkeys(service, pin, kPinNeededForPasskeyDeletion);
  if (!session) return session.failure();
  auto management = ctap2::CredentialManagement::with_pin(session->device, pin->view());
  if (!management) return with_lead_in(kPasskeyDeletionFailedLeadIn, management.failure());
  if (auto deleted = management->delete_credential(*id); !deleted) {
    return with_lead_in(kPasskeyDeletionFailedLeadIn, deleted.failure());
  }
  return {};
}

}  // namespace qvd::fido
