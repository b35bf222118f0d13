// Fuzzes what the CTAP2 client and the request bodies make of a key's replies.
//
// Input: the first byte chooses what the rest is.
//   0  a getInfo reply (without status byte): read, described as the device information and
//      written as JSON.
//   1  a clientPIN getKeyAgreement reply map (without status byte), read the way the client
//      reads it; a point that reads is used for a key agreement, which must refuse points off
//      the curve.
//   2+ one device request (chosen by the same byte) against a scripted key: the next byte is
//      the key's CTAPHID capability flags, the rest the key's replies as scripted_key.hpp
//      describes them. The requests read getInfo, the PIN and UV retry counters, the key
//      agreement and PIN tokens, the credential-management replies (metadata, relying
//      parties, credentials), and the makeCredential and getAssertion replies of the ledger's
//      anchors and the backup secrets (batches of ids included), and turn them into the
//      answers' JSON.
// No answer may be the internal-error text (an exception escaped a reader), and every answer
// must write as JSON (text from keys is made valid UTF-8 before it gets there).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ctap2/authenticator_info.hpp"
#include "ctap2/cose_key.hpp"
#include "ctap2/ecdh_p256.hpp"
#include "fido/device_description.hpp"
#include "fido/messages.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/device_info.hpp"
#include "qvd/service.hpp"
#include "scripted_key.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void fuzz_get_info(std::span<const std::uint8_t> reply) {
  const auto info = qvd::ctap2::parse_authenticator_info(reply);
  if (!info) return;
  const std::string aaguid = qvd::ctap2::aaguid_text(info->aaguid);
  check(aaguid.size() == (info->aaguid.size() == 16 ? 36 : 2 * info->aaguid.size()));
  const qvd::fido::KeyIdentity key{.display_name = "Fuzz Key", .vendor_id = 0x1050, .product_id = 0x0407};
  const qvd::DeviceInfoDto described = qvd::fido::describe_ctap2_key(key, *info, 8, std::nullopt);
  static_cast<void>(qvd::to_json(described).dump());
}

void fuzz_key_agreement(std::span<const std::uint8_t> reply) {
  // The clientPIN reply is read with the client's default options.
  const auto decoded = qvd::cbor::decode(reply);
  if (!decoded || !decoded->as_map()) return;
  const qvd::cbor::Value* member = decoded->find(1);
  if (member == nullptr) return;
  const auto point = qvd::ctap2::read_p256_cose_key(*member);
  if (!point) return;
  const auto platform = qvd::ctap2::EphemeralKey::generate();
  check(platform.ok());
  static_cast<void>(platform->shared_x(*point));
}

// Three ledger ids, so that a key with a short list limit gets batches.
std::vector<qvd::ByteString> ledger_ids() {
  return {qvd::ByteString(16, 0x01), qvd::ByteString(16, 0x02), qvd::ByteString(16, 0x03)};
}

qvd::ServiceRequest device_request(std::uint8_t choice) {
  const auto pin = [] { return qvd::SecretText("1234"); };
  switch (choice % 18) {
    case 0:
      return qvd::GetDeviceInfo{};
    case 1:
      return qvd::GetPinRetries{};
    case 2:
      return qvd::GetPasskeyMetadata{.pin = pin()};
    case 3:
      return qvd::ListPasskeys{.pin = pin()};
    case 4:
      return qvd::DeletePasskey{.credential_id = "00112233445566778899aabbccddeeff", .pin = pin()};
    case 5:
      return qvd::ListPasskeys{.pin = std::nullopt};
    case 6:
      return qvd::SetPin{.pin = pin()};
    case 7:
      return qvd::ChangePin{.current_pin = pin(), .new_pin = qvd::SecretText("56789")};
    case 8:
      return qvd::SetMinPinLength{.pin = pin(), .min_length = 6};
    case 9:
      return qvd::ToggleAlwaysUv{.pin = pin()};
    case 10:
      return qvd::ProbeIsU2fOnly{};
    case 11:
      return qvd::RegisterKeyAnchor{.known_credential_ids = ledger_ids(), .allow_touch_only = true};
    case 12:
      return qvd::RegisterKeyAnchor{.pin = pin()};
    case 13:
      return qvd::IdentifyKey{.credential_ids = ledger_ids()};
    case 14:
      return qvd::IdentifyKey{.credential_ids = ledger_ids(), .pin = pin()};
    case 15:
      return qvd::IdentifyKeyU2f{.key_handles = ledger_ids()};
    case 16:
      return qvd::DeriveHmacSecretForBackup{};
    default:
      return qvd::RecoverHmacSecretForRestore{.credential_id = ledger_ids().front()};
  }
}

void fuzz_request(std::uint8_t choice, std::uint8_t capabilities, std::span<const std::uint8_t> replies) {
  fuzz::ReplayClock clock;
  fuzz::ReplyScript script(replies);
  fuzz::ScriptedBackend backend(script, clock, capabilities);
  qvd::DeviceService service(backend, clock);
  const qvd::ServiceAnswer answer = service.handle_request(device_request(choice), qvd::discarding_sink());
  if (!answer) {
    check(!answer.error().starts_with(qvd::fido::kInternalErrorLeadIn));
    return;
  }
  static_cast<void>(answer->dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data, size);
  switch (data[0]) {
    case 0:
      fuzz_get_info(input.subspan(1));
      break;
    case 1:
      fuzz_key_agreement(input.subspan(1));
      break;
    default:
      if (size < 2) return 0;
      fuzz_request(static_cast<std::uint8_t>(data[0] - 2), data[1], input.subspan(2));
      break;
  }
  return 0;
}
