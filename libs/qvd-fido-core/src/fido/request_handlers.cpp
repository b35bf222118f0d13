// The answers of the kinds built so far: each runs its body and turns the body's result into
// the JSON the application reads.

#include "fido/request_handlers.hpp"

#include "fido/anchor_registration.hpp"
#include "fido/backup_secrets.hpp"
#include "fido/bio_enroll.hpp"
#include "fido/device_info.hpp"
#include "fido/fingerprints.hpp"
#include "fido/key_identification.hpp"
#include "fido/passkeys.hpp"
#include "fido/pin_requests.hpp"
#include "fido/selection.hpp"
#include "qvd/device_info.hpp"
#include "qvd/fingerprints.hpp"
#include "qvd/passkeys.hpp"

namespace qvd::fido {
namespace {

// The helpers here share one pattern: a failure is returned as it is, and only a success is turned
// into JSON.
ServiceAnswer status_answer(Result<DeviceStatusEvent> status) {
  if (!status) return status.failure();
  return to_json(*status);
}

// The to_json overload is chosen by the record's type at compile time, so a new record type needs
// its own overload before it can be answered this way.
template <class Record>
ServiceAnswer record_answer(Result<Record> outcome) {
  if (!outcome) return outcome.failure();
  return to_json(*outcome);
}

template <class Record>
ServiceAnswer list_answer(Result<std::vector<Record>> outcome) {
  if (!outcome) return outcome.failure();
  // Made an array up front, so an empty list is sent as [] rather than null.
  Json list = Json::array();
  for (const Record& record : *outcome) list.push_back(to_json(record));
  return list;
}

ServiceAnswer bool_answer(Result<bool> outcome) {
  if (!outcome) return outcome.failure();
  // The dereference matters: the outcome itself tests true whenever the call succeeded, even when
  // its value is false.
  return Json(*outcome);
}

// Byte strings travel as arrays of numbers.
ServiceAnswer bytes_answer(Result<ByteString> outcome) {
  if (!outcome) return outcome.failure();
  return Json(*outcome);
}

// Has three endings: a failure, null for a success without a value, and the bytes for a success
// with one.
ServiceAnswer optional_bytes_answer(Result<std::optional<ByteString>> outcome) {
  if (!outcome) return outcome.failure();
  return or_null(*outcome);
}

ServiceAnswer optional_number_answer(Result<std::optional<std::uint64_t>> outcome) {
  if (!outcome) return outcome.failure();
  // The first star opens the result, the second the optional. The test asks whether a number is
  // present, not whether it is nonzero, so 0 is sent as 0 and only an absent number as null.
  return *outcome ? Json(**outcome) : Json(nullptr);
}

}  // namespace

// For requests that have nothing to report: null means success. It stands outside the unnamed
// namespace, so other source files can link to it.
ServiceAnswer null_answer(Result<void> outcome) {
  if (!outcome) return outcome.failure();
  return Json(nullptr);
}

// Lists the keys even while the reset wizard is active; only the poll below holds back.
ServiceAnswer answer(const RequestContext& context, GetDeviceStatus&) {
  return status_answer(list_connected_devices(context.service));
}

ServiceAnswer answer(const RequestContext& context, PollDeviceStatus&) {
  // While the reset wizard waits for the key to be unplugged and replugged, the monitor must
  // not see it come and go.
  if (context.service.state().reset_wizard_active.load()) return Json(nullptr);
  // The null above is a success as well, so the reader must take it as "no news" and not as a
  // status without keys.
  return status_answer(list_connected_devices(context.service));
}

// Answers with a full device status in the same JSON shape as GetDeviceStatus.
ServiceAnswer answer(const RequestContext& context, SelectDevice& request) {
  return status_answer(select_device(context.service, request.device_id));
}

ServiceAnswer answer(const RequestContext& context, RegisterKeyAnchor& request) {
  return bytes_answer(register_key_anchor(context.service, request));
}

ServiceAnswer answer(const RequestContext& context, RegisterKeyAnchorU2f& request) {
  return bytes_answer(register_key_anchor_u2f(context.service, request));
}

ServiceAnswer answer(const RequestContext& context, IdentifyKey& request) {
  return bytes_answer(identify_key(context.service, request));
}

// A missing value is a successful null here, unlike in IdentifyKey, whose success always carries
// bytes.
ServiceAnswer answer(const RequestContext& context, IdentifyKeyU2f& request) {
  return optional_bytes_answer(identify_key_u2f(context.service, request.key_handles));
}

ServiceAnswer answer(const RequestContext& context, IdentifyKeyU2fSilent& request) {
  return optional_bytes_answer(identify_key_u2f_silent(context.service, request.key_handles));
}

ServiceAnswer answer(const RequestContext& context, DeriveHmacSecretForBackup& request) {
  auto tuple = derive_hmac_secret_for_backup(context.service, request.pin);
  if (!tuple) return tuple.failure();
  // Uses a writer of its own instead of record_answer, so the JSON's shape is settled there and
  // not by a to_json overload.
  return backup_secret_to_json(*tuple);
}

ServiceAnswer answer(const RequestContext& context, RecoverHmacSecretForRestore& request) {
  auto output = recover_hmac_secret_for_restore(context.service, request);
  if (!output) return output.failure();
  return hmac_secret_to_json(*output);
}

ServiceAnswer answer(const RequestContext& context, GetDeviceInfo&) {
  return record_answer(collect_device_info(context.service));
}

// False is a regular answer; a probe that could not be carried out comes back as a failure
// instead.
ServiceAnswer answer(const RequestContext& context, ProbeIsU2fOnly&) {
  return bool_answer(probe_is_u2f_only(context.service));
}

ServiceAnswer answer(const RequestContext& context, SetPin& request) {
  return null_answer(set_pin(context.service, request.pin));
}

ServiceAnswer answer(const RequestContext& context, ChangePin& request) {
  return null_answer(change_pin(context.service, request.current_pin, request.new_pin));
}

// A count of 0 and an unknown count stay distinct: the first is sent as 0, the second as null.
ServiceAnswer answer(const RequestContext& context, GetPinRetries&) {
  return optional_number_answer(read_pin_retries(context.service));
}

ServiceAnswer answer(const RequestContext& context, SetMinPinLength& request) {
  return null_answer(set_min_pin_length(context.service, request.pin, request.min_length));
}

ServiceAnswer answer(const RequestContext& context, ForceChangePin& request) {
  return null_answer(force_change_pin(context.service, request.pin));
}

ServiceAnswer answer(const RequestContext& context, ToggleAlwaysUv& request) {
  return null_answer(toggle_always_uv(context.service, request.pin));
}

// The answer is a single object, while ListPasskeys below answers with an array.
ServiceAnswer answer(const RequestContext& context, GetPasskeyMetadata& request) {
  return record_answer(get_passkey_metadata(context.service, request.pin));
}

ServiceAnswer answer(const RequestContext& context, ListPasskeys& request) {
  return list_answer(list_passkeys(context.service, request.pin));
}

// The credential id goes before the PIN here, whereas set_min_pin_length takes the PIN first.
ServiceAnswer answer(const RequestContext& context, DeletePasskey& request) {
  return null_answer(delete_passkey(context.service, request.credential_id, request.pin));
}

ServiceAnswer answer(const RequestContext& context, GetBioSensorInfo&) {
  return record_answer(get_bio_sensor_info(context.service));
}

ServiceAnswer answer(const RequestContext& context, ListFingerprints& request) {
  return list_answer(list_fingerprints(context.service, request.pin));
}

// The template id comes first and the PIN last, as in RemoveFingerprint.
ServiceAnswer answer(const RequestContext& context, SetFingerprintName& request) {
  return null_answer(set_fingerprint_name(context.service, request.template_id, request.name, request.pin));
}

ServiceAnswer answer(const RequestContext& context, RemoveFingerprint& request) {
  return null_answer(remove_fingerprint(context.service, request.template_id, request.pin));
}

// Passes the whole context, not just the service: the enrolment gets the events, the clock and the
// stop token that begin_request took from bio_enroll_cancel.
ServiceAnswer answer(const RequestContext& context, StartBioEnroll& request) {
  return record_answer(start_bio_enroll(context, request.pin, request.friendly_name));
}

// The cancel requests take no device lock: they must complete while the request they cancel
// holds it.
ServiceAnswer answer(const RequestContext& context, CancelBioEnroll&) {
  // Signals the same object that the enrolment's stop token came from. The null says that the stop
  // was asked for, not that the enrolment has ended, and it is also the answer when none is
  // running.
  context.service.state().bio_enroll_cancel.request();
  return Json(nullptr);
}

ServiceAnswer answer(const RequestContext& context, CancelReset&) {
  // StartResetWizard and ResetDevice both take their stop token from this signal, so one cancel
  // request serves either of them. As above, the answer does not wait for them to stop.
  context.service.state().reset_cancel.request();
  return Json(nullptr);
}

}  // namespace qvd::fido
