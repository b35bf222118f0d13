#include "fido/backup_secrets.hpp"

#include <openssl/rand.h>

#include <algorithm>

#include "ctap2/get_assertion.hpp"
#include "ctap2/make_credential.hpp"
#include "fido/backup_failures.hpp"
#include "fido/challenge.hpp"
#include "fido/coded_texts.hpp"
#include "fido/hex_text.hpp"
#include "fido/make_credential.hpp"
#include "fido/pin_failures.hpp"
#include "fido/relying_parties.hpp"
#include "fido/sessions.hpp"

namespace qvd::fido {
namespace {

constexpr std::string_view kInfoFailedLeadIn = "セキュリティキーの情報取得に失敗しました: ";
constexpr std::string_view kSaltFailedLeadIn = "ソルトの生成に失敗しました: ";
constexpr std::string_view kDerivationFailedLeadIn = "HMAC Secret の導出に失敗しました: ";
constexpr std::string_view kNoOutput = "セキュリティキーから HMAC Secret を取得できませんでした。";

// Element by element: no unwiped copy of a secret is left behind.
Json numbers(std::span<const std::uint8_t> bytes) {
  Json array = Json::array();
  for (const std::uint8_t byte : bytes) array.push_back(byte);
  return array;
}

bool pin_given(const OptionalPin& pin) { return pin && !pin->empty(); }

std::optional<std::string_view> pin_view(const OptionalPin& pin) {
  return pin_given(pin) ? std::optional(pin->view()) : std::nullopt;
}

Result<FidoSession> open_guarded_session(DeviceService& service, const OptionalPin& pin) {
  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  if (pin_given(pin)) {
    if (auto guard = check_forced_pin_change(pin->view(), session->force_pin_change_pending); !guard) {
      return guard.failure();
    }
  }
  return session;
}

// The key's product name and AAGUID, once the key has said it knows hmac-secret.
Result<std::pair<std::string, std::string>> describe_key(DeviceService& service, const OptionalPin& pin) {
  auto session = open_guarded_session(service, pin);
  if (!session) return session.failure();
  auto info = session->device.info();
  if (!info) return with_prefix(kInfoFailedLeadIn, info.failure());
  if (std::ranges::find(info->extensions, "hmac-secret") == info->extensions.end()) {
    return fail(std::string(kHmacSecretNotSupported));
  }
  return std::pair{display_name(session->selected), to_hex(info->aaguid)};
}

Result<ByteString> make_backup_credential(DeviceService& service, const OptionalPin& pin) {
  auto challenge = fresh_challenge();
  if (!challenge) return challenge.failure();
  ctap2::UserVerificationMode mode = ctap2::TouchOnly{};
  if (pin_given(pin)) mode = ctap2::PinVerification{*pin};
  const ctap2::MakeCredentialParams params{
      .user_verification = std::move(mode),
      .rp_id = std::string(kBackupRelyingParty.id),
      .rp_name = std::string(kBackupRelyingParty.name),
      .client_data = ByteString(challenge->begin(), challenge->end()),
      .hmac_secret = true,
  };
  auto reply = make_credential(service, params);
  if (!reply) return resolve_failure(reply.failure(), kBackupSecretRules).failure;
  return reply->credential().credential_id;
}

Result<ctap2::HmacSecretSalt> fresh_salt() {
  ctap2::HmacSecretSalt salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    return with_prefix(kSaltFailedLeadIn, fail("the system random source gave no bytes"));
  }
  return salt;
}

// The first output of the first assertion of a getAssertion under the backup relying party,
// none when the answer carries no usable one; the failure of the exchange as it came.
Result<std::optional<ctap2::SecretBytes>> hmac_secret_output(ctap2::Device& device, const ByteString& credential_id,
                                              const ctap2::HmacSecretSalt& salt, const OptionalPin& pin) {
  auto challenge = fresh_challenge();
  if (!challenge) return challenge.failure();
  const auto client_data_hash = ctap2::sha256(*challenge);
  if (!client_data_hash) return client_data_hash.failure();
  const ctap2::AssertionRequest request{.rp_id = std::string(kBackupRelyingParty.id),
                                        .client_data_hash = *client_data_hash,
                                        .allow_list = {credential_id},
                                        .hmac_secret = ctap2::HmacSecretSalts{.first = salt}};
  auto assertions = ctap2::get_assertion(device, request, pin_view(pin));
  if (!assertions) return assertions.failure();
  if (assertions->empty() || assertions->front().hmac_secret_outputs.empty()) {
    return std::optional<ctap2::SecretBytes>();
  }
  return std::optional(std::move(assertions->front().hmac_secret_outputs.front()));
}

}  // namespace

Json backup_secret_to_json(const BackupSecretTuple& tuple) {
  return Json::array({numbers(tuple.credential_id), numbers(tuple.salt), numbers(tuple.output.span()),
                      tuple.product_name, tuple.aaguid});
}

Json hmac_secret_to_json(const ctap2::SecretBytes& output) { return numbers(output.span()); }

Result<BackupSecretTuple> derive_hmac_secret_for_backup(DeviceService& service, const OptionalPin& pin) {
  auto key = describe_key(service, pin);
  if (!key) return key.failure();
  auto credential_id = make_backup_credential(service, pin);
  if (!credential_id) return credential_id.failure();

  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  auto salt = fresh_salt();
  if (!salt) return salt.failure();
  auto output = hmac_secret_output(session->device, *credential_id, *salt, pin);
  if (!output) return with_prefix(kDerivationFailedLeadIn, output.failure());
  if (!*output) return fail(std::string(kNoOutput));
  return BackupSecretTuple{.credential_id = std::move(*credential_id),
                           .salt = *salt,
                           .output = std::move(**output),
                           .product_name = std::move(key->first),
                           .aaguid = std::move(key->second)};
}

Result<ctap2::SecretBytes> recover_hmac_secret_for_restore(DeviceService& service,
                                                           const RecoverHmacSecretForRestore& request) {
  auto session = open_guarded_session(service, request.pin);
  if (!session) return session.failure();
  auto output = hmac_secret_output(session->device, request.credential_id, request.salt, request.pin);
  if (!output) return resolve_failure(output.failure(), kRestoreSecretRules).failure;
  if (!*output) return fail(std::string(kNoOutput));
  return std::move(**output);
}

}  // namespace qvd::fido
