/*
 * Answers the sensor, listing, renaming and removal requests of bio enrollment. Each opens a
 * session, makes one attempt and, where the failure permits it, flips the command setting on that
 * session's device and tries again. Attempts that need a PIN go through with_bio_token, so each
 * gets its own token. Template ids are hexadecimal text for the caller and bytes for the key.
 */
#include "fido/fingerprints.hpp"

#include "fido/coded_texts.hpp"
#include "fido/failure_rules.hpp"
#include "fido/fingerprint_failures.hpp"
#include "fido/fingerprint_session.hpp"
#include "fido/fingerprint_texts.hpp"
#include "fido/hex_text.hpp"

namespace qvd::fido {
namespace {

constexpr std::uint64_t kTouchSensor = 1;
constexpr std::uint64_t kSwipeSensor = 2;

// A kind other than 1 or 2 stays "unknown". A count the key leaves out becomes 0, so the caller
// cannot tell a missing value from a reported zero.
BioSensorInfoDto sensor_info_dto(const ctap2::FingerprintSensorInfo& info) {
  std::string kind = "unknown";
  if (info.fingerprint_kind == kTouchSensor) kind = "touch";
  if (info.fingerprint_kind == kSwipeSensor) kind = "swipe";
  return BioSensorInfoDto{.fingerprint_kind = std::move(kind),
                          .max_capture_samples = count_of_32_bits(info.max_capture_samples.value_or(0)),
                          .max_name_length = count_of_32_bits(info.max_template_friendly_name.value_or(0))};
}

// Keeps the order of the key's list. The position counts named fingerprints too: when only the
// third of three has no name, it becomes "指紋 3". A name that is present but empty is kept as it
// is.
std::vector<FingerprintEntryDto> entries_of(const std::vector<ctap2::EnrolledTemplate>& templates) {
  std::vector<FingerprintEntryDto> entries;
  for (std::size_t index = 0; index < templates.size(); ++index) {
    const ctap2::EnrolledTemplate& enrolled = templates[index];
    entries.push_back({.template_id = to_hex(enrolled.id),
                       .friendly_name = enrolled.friendly_name
                                            ? *enrolled.friendly_name
                                            : fill_lead_in(kUnnamedFingerprint, std::to_string(index + 1))});
  }
  return entries;
}

// The text with its two "{}" replaced by `first` and `second`, each taken whole.
std::string fill_both(std::string_view text, std::string_view first, std::string_view second) {
  // Both slots are found in the template before anything is inserted, so a "{}" inside `first`
  // cannot be taken for the second slot. The text must hold two slots, since the search results
  // are used unchecked.
  const std::size_t first_slot = text.find("{}");
  const std::size_t second_slot = text.find("{}", first_slot + 2);
  std::string filled(text.substr(0, first_slot));
  filled.append(first).append(text.substr(first_slot + 2, second_slot - first_slot - 2));
  filled.append(second).append(text.substr(second_slot + 2));
  return filled;
}

// One attempt: a token from the PIN under the device's command, then `operation` with it.
template <class Operation>
auto with_bio_token(ctap2::Device& device, const SecretText& pin, Operation operation)
    -> decltype(operation(std::declval<ctap2::BioEnrollment&>())) {
  // The PIN is used again on each call, so a caller that retries must first rule out a PIN
  // refusal.
  auto enrollment = ctap2::BioEnrollment::with_pin(device, pin.view());
  if (!enrollment) return enrollment.failure();
  return operation(*enrollment);
}

Result<std::vector<ctap2::EnrolledTemplate>> enumerate(ctap2::Device& device, const SecretText& pin) {
  return with_bio_token(device, pin, [](ctap2::BioEnrollment& bio) { return bio.enumerate(); });
}

// The listing's failures as its rules answer them: the templates (none), the answer's failure,
// or the second attempt under the other command.
Result<std::vector<ctap2::EnrolledTemplate>> enumerate_with_retry(ctap2::Device& device, const SecretText& pin) {
  auto templates = enumerate(device, pin);
  if (templates) return templates;
  const Resolution first = resolve_failure(templates.failure(), kFingerprintListingRules);
  // The order of the tests leaves one case for the code below: an answer that is neither a failure
  // nor NothingStored is TryOtherCommand.
  if (first.is_failure()) return first.failure;
  if (first.kind == AnswerKind::NothingStored) return std::vector<ctap2::EnrolledTemplate>();
  switch_bio_command(device);
  templates = enumerate(device, pin);
  if (templates) return templates;
  const Resolution second = resolve_failure(templates.failure(), kFingerprintListingRetryRules);
  if (second.is_failure()) return second.failure;
  // The retry rules answer only LeadIn or NothingStored, so a resolution that is not a failure
  // means an empty list.
  return std::vector<ctap2::EnrolledTemplate>();
}

}  // namespace

Result<BioSensorInfoDto> get_bio_sensor_info(DeviceService& service) {
  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  auto info = ctap2::read_fingerprint_sensor_info(session->device);
  // No PIN is sent here, so any failure may be retried without using up a PIN attempt. If both
  // reads fail, the second failure is the one reported.
  if (!info) {
    switch_bio_command(session->device);
    info = ctap2::read_fingerprint_sensor_info(session->device);
    if (!info) return with_lead_in(kBioSensorInfoFailedLeadIn, info.failure());
  }
  return sensor_info_dto(*info);
}

Result<std::vector<FingerprintEntryDto>> list_fingerprints(DeviceService& service, const SecretText& pin,
                                                           const ExpectedKey& expected) {
  auto session = open_for_fingerprints(service, pin, expected);
  if (!session) return session.failure();
  auto templates = enumerate_with_retry(session->device, pin);
  if (!templates) return templates.failure();
  return entries_of(*templates);
}

Result<void> set_fingerprint_name(DeviceService& service, const std::string& template_id, const std::string& name,
                                  const SecretText& pin) {
  auto id = from_hex(template_id);
  if (!id) return with_lead_in(kInvalidTemplateIdLeadIn, id.failure());
  auto session = open_for_fingerprints(service, pin);
  if (!session) return session.failure();
  ctap2::Device& device = session->device;
  // A sensor that cannot be asked may still take the name.
  if (auto info = ctap2::read_fingerprint_sensor_info(device);
      info && info->max_template_friendly_name.value_or(0) == 0) {
    // A name length the key leaves out counts as 0 and is refused as well, before a token is
    // requested.
    return fail(std::string(kKeyDoesNotSupportFriendlyName));
  }
  // Holds one whole attempt, token included. It refers to `device` rather than a copy, so the
  // second call runs under the switched command.
  auto rename = [&] {
    return with_bio_token(device, pin, [&](ctap2::BioEnrollment& bio) { return bio.set_friendly_name(*id, name); });
  };
  auto first = rename();
  if (first) return {};
  if (is_pin_refusal(first.failure())) return with_lead_in(kFingerprintRenameRefusedLeadIn, first.failure());
  switch_bio_command(device);
  auto second = rename();
  if (second) return {};
  // The result is built on the second failure, while its text quotes both attempts in order.
  return reworded(second.failure(), fill_both(kFingerprintRenameFailed, first.error(), second.error()));
}

Result<void> remove_fingerprint(DeviceService& service, const std::string& template_id, const SecretText& pin) {
  auto id = from_hex(template_id);
  if (!id) return with_lead_in(kInvalidTemplateIdLeadIn, id.failure());
  auto session = open_for_fingerprints(service, pin);
  if (!session) return session.failure();
  ctap2::Device& device = session->device;
  auto remove = [&] { return with_bio_token(device, pin, [&](ctap2::BioEnrollment& bio) { return bio.remove(*id); }); };
  auto first = remove();
  if (first) return {};
  if (is_pin_refusal(first.failure())) return with_lead_in(kFingerprintRemovalFailedLeadIn, first.failure());
  switch_bio_command(device);
  if (remove()) return {};
  // Reports the first attempt's failure even though the second failed too; the rename, by
  // contrast, quotes both.
  return with_lead_in(kFingerprintRemovalFailedLeadIn, first.failure());
}

}  // namespace qvd::fido
