#include "ctap2/bio_enrollment.hpp"

#include "ctap2/cbor_members.hpp"
#include "ctap2/sub_command_request.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::string_view kCommandName = "bio enrollment";

constexpr std::int64_t kMemberModality = 0x01;
constexpr std::int64_t kMemberSubCommand = 0x02;
constexpr std::int64_t kMemberSubCommandParams = 0x03;
constexpr std::int64_t kMemberProtocol = 0x04;
constexpr std::int64_t kMemberPinUvAuthParam = 0x05;
constexpr std::int64_t kMemberGetModality = 0x06;

constexpr std::int64_t kParamTemplateId = 0x01;
constexpr std::int64_t kParamFriendlyName = 0x02;
constexpr std::int64_t kParamTimeout = 0x03;

constexpr std::int64_t kReplyModality = 0x01;
constexpr std::int64_t kReplyFingerprintKind = 0x02;
constexpr std::int64_t kReplyMaxCaptureSamples = 0x03;
constexpr std::int64_t kReplyTemplateId = 0x04;
constexpr std::int64_t kReplyLastSampleStatus = 0x05;
constexpr std::int64_t kReplyRemainingSamples = 0x06;
constexpr std::int64_t kReplyTemplateInfos = 0x07;
constexpr std::int64_t kReplyMaxTemplateFriendlyName = 0x08;

constexpr std::int64_t kTemplateInfoId = 0x01;
constexpr std::int64_t kTemplateInfoName = 0x02;

constexpr std::uint8_t kModalityFingerprint = 0x01;

constexpr std::uint8_t kEnrollBegin = 0x01;
constexpr std::uint8_t kEnrollCaptureNextSample = 0x02;
constexpr std::uint8_t kCancelCurrentEnrollment = 0x03;
constexpr std::uint8_t kEnumerateEnrollments = 0x04;
constexpr std::uint8_t kSetFriendlyName = 0x05;
constexpr std::uint8_t kRemoveEnrollment = 0x06;
constexpr std::uint8_t kGetFingerprintSensorInfo = 0x07;

Failure malformed(std::string_view what) { return reply_lacks(kCommandName, what); }

std::uint8_t chosen_command(const Device& device) {
  return device.settings().bio_enrollment_preview ? kCmdBioEnrollmentPreview : kCmdBioEnrollment;
}

// Bio enrollment puts the modality first: {1: modality, 2: subCommand, 3: subCommandParams}.
cbor::Map bio_request(std::uint8_t sub_command, const std::optional<cbor::Value>& params) {
  cbor::Map request{{integer(kMemberModality), integer(kModalityFingerprint)},
                    {integer(kMemberSubCommand), integer(sub_command)}};
  if (params) request.emplace_back(integer(kMemberSubCommandParams), *params);
  return request;
}

// Names the key stores may be cut in the middle of a character.
Result<cbor::Value> send(Device& device, std::uint8_t command, cbor::Map request) {
  return device.call_for_map(command, cbor::Value::map(std::move(request)), kCommandName,
                             {.replace_invalid_utf8 = true});
}

// An unsigned member the key may leave out.
Result<std::optional<std::uint64_t>> optional_count(const cbor::Value& reply, std::int64_t key, std::string_view name) {
  if (reply.find(key) == nullptr) return std::optional<std::uint64_t>();
  auto count = read_count(reply, key, kCommandName, name);
  if (!count) return count.failure();
  return std::optional<std::uint64_t>(*count);
}

Result<std::vector<std::uint8_t>> template_id_of(const cbor::Value& map, std::int64_t key) {
  const cbor::Value* id = map.find(key);
  if (!id || !id->as_bytes()) return malformed("templateId");
  return *id->as_bytes();
}

Result<EnrollSample> read_sample(const cbor::Value& reply) {
  auto status = read_count(reply, kReplyLastSampleStatus, kCommandName, "lastEnrollSampleStatus");
  if (!status) return status.failure();
  if (*status > 0xFF) return malformed("a lastEnrollSampleStatus of one byte");
  auto remaining = read_count(reply, kReplyRemainingSamples, kCommandName, "remainingSamples");
  if (!remaining) return remaining.failure();
  return EnrollSample{.last_status = static_cast<std::uint8_t>(*status), .remaining_samples = *remaining};
}

Result<EnrolledTemplate> read_template(const cbor::Value& info) {
  auto id = template_id_of(info, kTemplateInfoId);
  if (!id) return id.failure();
  const cbor::Value* name = info.find(kTemplateInfoName);
  const std::string* text = name ? name->as_text() : nullptr;
  std::optional<std::string> friendly_name;
  if (text && !text->empty()) friendly_name = *text;
  return EnrolledTemplate{.id = std::move(*id), .friendly_name = std::move(friendly_name)};
}

cbor::Value timeout_param(std::chrono::milliseconds timeout) { return integer(timeout.count()); }

}  // namespace

Result<FingerprintSensorInfo> read_fingerprint_sensor_info(Device& device) {
  const std::uint8_t command = chosen_command(device);
  auto modality_reply = send(device, command, {{integer(kMemberGetModality), cbor::Value::boolean(true)}});
  if (!modality_reply) return modality_reply.failure();
  auto modality = read_count(*modality_reply, kReplyModality, kCommandName, "modality");
  if (!modality) return modality.failure();
  if (*modality != kModalityFingerprint) {
    return fail(std::string(kCommandName) + ": the key's modality " + std::to_string(*modality) +
                " is not fingerprint");
  }
  auto reply = send(device, command, bio_request(kGetFingerprintSensorInfo, std::nullopt));
  if (!reply) return reply.failure();
  auto kind = optional_count(*reply, kReplyFingerprintKind, "fingerprintKind");
  if (!kind) return kind.failure();
  auto samples = optional_count(*reply, kReplyMaxCaptureSamples, "maxCaptureSamplesRequiredForEnroll");
  if (!samples) return samples.failure();
  auto name_length = optional_count(*reply, kReplyMaxTemplateFriendlyName, "maxTemplateFriendlyName");
  if (!name_length) return name_length.failure();
  return FingerprintSensorInfo{
      .fingerprint_kind = *kind, .max_capture_samples = *samples, .max_template_friendly_name = *name_length};
}

Result<void> cancel_current_enrollment(Device& device) {
  auto reply = send(device, chosen_command(device), bio_request(kCancelCurrentEnrollment, std::nullopt));
  if (!reply) return reply.failure();
  return {};
}

Result<BioEnrollment> BioEnrollment::with_pin(Device& device, std::string_view pin) {
  auto client_pin = ClientPin::for_device(device);
  if (!client_pin) return client_pin.failure();
  const std::uint8_t command = chosen_command(device);
  // A key that does not list pinUvAuthToken has no token with permissions to give, whichever
  // command it is asked under.
  const auto info = device.info();
  const bool with_permissions = command == kCmdBioEnrollment && info && knows_tokens_with_permissions(*info);
  auto token = with_permissions ? client_pin->get_pin_uv_auth_token_using_pin(pin, kPermissionBioEnrollment)
                                : client_pin->get_pin_token(pin);
  if (!token) return token.failure();
  return BioEnrollment(device, command, std::move(*token));
}

Result<cbor::Value> BioEnrollment::authenticated(std::uint8_t sub_command, const std::optional<cbor::Value>& params) {
  const std::vector<std::uint8_t> message = sub_command_message({kModalityFingerprint}, sub_command, params);
  auto auth = token_.authenticate(message);
  if (!auth) return auth.failure();
  cbor::Map request = bio_request(sub_command, params);
  request.emplace_back(integer(kMemberProtocol), integer(static_cast<std::int64_t>(token_.protocol)));
  request.emplace_back(integer(kMemberPinUvAuthParam), bytes(*auth));
  return send(device_, command_, std::move(request));
}

Result<std::vector<EnrolledTemplate>> BioEnrollment::enumerate() {
  auto reply = authenticated(kEnumerateEnrollments, std::nullopt);
  if (!reply) return reply.failure();
  std::vector<EnrolledTemplate> templates;
  // A key that answers with the status alone stores none.
  if (reply->as_map()->empty()) return templates;
  const cbor::Value* infos = reply->find(kReplyTemplateInfos);
  if (!infos || !infos->as_array()) return malformed("templateInfos");
  for (const cbor::Value& info : *infos->as_array()) {
    auto entry = read_template(info);
    if (!entry) return entry.failure();
    templates.push_back(std::move(*entry));
  }
  return templates;
}

Result<void> BioEnrollment::set_friendly_name(std::span<const std::uint8_t> template_id, std::string_view name) {
  const cbor::Value params = cbor::Value::map({{integer(kParamTemplateId), bytes(template_id)},
                                               {integer(kParamFriendlyName), cbor::Value::text(std::string(name))}});
  auto reply = authenticated(kSetFriendlyName, params);
  if (!reply) return reply.failure();
  return {};
}

Result<void> BioEnrollment::remove(std::span<const std::uint8_t> template_id) {
  const cbor::Value params = cbor::Value::map({{integer(kParamTemplateId), bytes(template_id)}});
  auto reply = authenticated(kRemoveEnrollment, params);
  if (!reply) return reply.failure();
  return {};
}

Result<EnrollStart> BioEnrollment::begin(std::chrono::milliseconds timeout) {
  const cbor::Value params = cbor::Value::map({{integer(kParamTimeout), timeout_param(timeout)}});
  auto reply = authenticated(kEnrollBegin, params);
  if (!reply) return reply.failure();
  auto template_id = template_id_of(*reply, kReplyTemplateId);
  if (!template_id) return template_id.failure();
  auto sample = read_sample(*reply);
  if (!sample) return sample.failure();
  return EnrollStart{.template_id = std::move(*template_id), .sample = *sample};
}

Result<EnrollSample> BioEnrollment::capture_next(std::span<const std::uint8_t> template_id,
                                                 std::chrono::milliseconds timeout) {
  const cbor::Value params = cbor::Value::map(
      {{integer(kParamTemplateId), bytes(template_id)}, {integer(kParamTimeout), timeout_param(timeout)}});
  auto reply = authenticated(kEnrollCaptureNextSample, params);
  if (!reply) return reply.failure();
  return read_sample(*reply);
}

}  // namespace qvd::ctap2
