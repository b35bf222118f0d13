#include "softkey/bio_enrollment.hpp"

#include <algorithm>

#include "softkey/ctap_reply.hpp"
#include "softkey/pin_uv_auth_check.hpp"
#include "softkey/request_cbor.hpp"

namespace softkey {
namespace {

using qvd::cbor::Value;

enum Subcommand : std::uint64_t {
  kEnrollBegin = 0x01,
  kEnrollCaptureNextSample = 0x02,
  kCancelCurrentEnrollment = 0x03,
  kEnumerateEnrollments = 0x04,
  kSetFriendlyName = 0x05,
  kRemoveEnrollment = 0x06,
  kGetFingerprintSensorInfo = 0x07,
};

constexpr std::uint8_t kFingerprintModality = 0x01;
constexpr std::uint64_t kSamplesWhenNotReported = 4;
constexpr std::chrono::milliseconds kDefaultCaptureTimeout{30000};

Value number(std::uint64_t value) { return Value::integer(static_cast<std::int64_t>(value)); }

class BioEnrollment {
 public:
  BioEnrollment(Authenticator& key, std::uint8_t command, std::span<const std::uint8_t> parameters,
                RequestMembers& members)
      : key_(key), command_(command), parameters_(parameters), members_(members) {}

  std::vector<std::uint8_t> answer(std::uint64_t subcommand) {
    switch (subcommand) {
      case kGetFingerprintSensorInfo:
        return sensor_info();
      case kCancelCurrentEnrollment:
        key_.ram.enrollment.reset();
        return ok_reply();
      case kEnrollBegin:
        return authorised(subcommand, [this] { return begin(); });
      case kEnrollCaptureNextSample:
        return authorised(subcommand, [this] { return capture_next(); });
      case kEnumerateEnrollments:
        return authorised(subcommand, [this] { return enumerate(); });
      case kSetFriendlyName:
        return authorised(subcommand, [this] { return set_friendly_name(); });
      case kRemoveEnrollment:
        return authorised(subcommand, [this] { return remove(); });
      default:
        return status_reply(kCtap2ErrInvalidSubcommand);
    }
  }

 private:
  template <class Body>
  std::vector<std::uint8_t> authorised(std::uint64_t subcommand, Body body) {
    const auto protocol = members_.unsigned_number(0x04);
    const auto param = members_.bytes(0x05);
    const Value* sub_parameters = members_.map(0x03);
    if (members_.error()) return status_reply(members_.error());
    Bytes message{kFingerprintModality, static_cast<std::uint8_t>(subcommand)};
    if (const auto raw = raw_member(parameters_, 0x03)) message.insert(message.end(), raw->begin(), raw->end());
    const std::uint8_t permission = command_ == kCtapBioEnrollment ? kPermissionBioEnrollment : 0;
    if (const std::uint8_t status = check_pin_uv_auth(key_, protocol, param, message, permission)) {
      return status_reply(status);
    }
    RequestMembers sub_members(sub_parameters ? *sub_parameters : empty_);
    sub_ = &sub_members;
    return body();
  }

  const FingerprintSensorShape& shape() const { return key_.config.fingerprint_sensor; }

  std::vector<std::uint8_t> sensor_info() const {
    qvd::cbor::Map reply{{Value::integer(1), number(kFingerprintModality)}};
    if (shape().fingerprint_kind) reply.emplace_back(Value::integer(2), number(*shape().fingerprint_kind));
    if (shape().max_capture_samples) reply.emplace_back(Value::integer(3), number(*shape().max_capture_samples));
    if (shape().max_template_friendly_name) {
      reply.emplace_back(Value::integer(8), number(*shape().max_template_friendly_name));
    }
    return ok_reply(Value::map(std::move(reply)));
  }

  std::vector<std::uint8_t> begin() {
    key_.ram.enrollment.reset();
    const auto timeout = sub_->unsigned_number(0x03);
    if (sub_->error()) return status_reply(sub_->error());
    if (key_.stored.fingerprints.size() >= shape().template_capacity) return status_reply(kCtap2ErrFpDatabaseFull);
    key_.ram.enrollment = Enrollment{new_template_id(), shape().max_capture_samples.value_or(kSamplesWhenNotReported)};
    const Bytes template_id = key_.ram.enrollment->template_id;
    const auto sample = take_sample(timeout);
    if (!sample) {
      key_.ram.enrollment.reset();
      return status_reply(kCtap2ErrUserActionTimeout);
    }
    qvd::cbor::Map reply = count(*sample);
    reply.emplace_back(Value::integer(4), Value::bytes(template_id));
    return ok_reply(Value::map(std::move(reply)));
  }

  std::vector<std::uint8_t> capture_next() {
    const auto template_id = sub_->bytes(0x01);
    const auto timeout = sub_->unsigned_number(0x03);
    if (sub_->error()) return status_reply(sub_->error());
    if (!template_id) return status_reply(kCtap2ErrMissingParameter);
    if (!key_.ram.enrollment) return status_reply(kCtap2ErrNotAllowed);
    if (*template_id != key_.ram.enrollment->template_id) return status_reply(kCtap1ErrInvalidParameter);
    // A capture that finds no finger leaves the enrolment waiting for the next one.
    const auto sample = take_sample(timeout);
    if (!sample) return status_reply(kCtap2ErrUserActionTimeout);
    return ok_reply(Value::map(count(*sample)));
  }

  std::vector<std::uint8_t> enumerate() const {
    if (key_.stored.fingerprints.empty()) return status_reply(shape().empty_enumeration_status);
    qvd::cbor::Array infos;
    for (const FingerprintTemplate& stored : key_.stored.fingerprints) {
      qvd::cbor::Map info{{Value::integer(1), Value::bytes(stored.id)}};
      if (stored.name) info.emplace_back(Value::integer(2), Value::text(*stored.name));
      infos.push_back(Value::map(std::move(info)));
    }
    return ok_reply(Value::map({{Value::integer(7), Value::array(std::move(infos))}}));
  }

  std::vector<std::uint8_t> set_friendly_name() {
    const auto template_id = sub_->bytes(0x01);
    const auto name = sub_->text(0x02);
    if (sub_->error()) return status_reply(sub_->error());
    if (!template_id || !name) return status_reply(kCtap2ErrMissingParameter);
    const auto stored = find_template(*template_id);
    if (stored == key_.stored.fingerprints.end()) return status_reply(kCtap2ErrInvalidOption);
    if (shape().max_template_friendly_name && name->size() > *shape().max_template_friendly_name) {
      return status_reply(kCtap1ErrInvalidLength);
    }
    stored->name = *name;
    return ok_reply();
  }

  std::vector<std::uint8_t> remove() {
    const auto template_id = sub_->bytes(0x01);
    if (sub_->error()) return status_reply(sub_->error());
    if (!template_id) return status_reply(kCtap2ErrMissingParameter);
    const auto stored = find_template(*template_id);
    if (stored == key_.stored.fingerprints.end()) return status_reply(kCtap2ErrInvalidOption);
    key_.stored.fingerprints.erase(stored);
    return ok_reply();
  }

  // What the sensor finds before the time-out; the reply waits as long as the finding takes.
  // Nothing when nobody touched the sensor in time.
  std::optional<FingerSample> take_sample(const std::optional<std::uint64_t>& timeout_ms) {
    const std::chrono::milliseconds timeout =
        timeout_ms ? std::chrono::milliseconds(static_cast<std::int64_t>(*timeout_ms)) : kDefaultCaptureTimeout;
    const FingerSample sample = key_.sensor.next();
    const bool in_time = sample.touched && sample.after <= timeout;
    const std::chrono::milliseconds waited = in_time ? sample.after : timeout;
    if (waited.count() > 0) key_.ram.reply_delay = ReplyDelay{waited, KeepaliveStatus::UpNeeded};
    if (!in_time) return std::nullopt;
    return sample;
  }

  // Counts the sample towards the enrolment, stores the template once nothing remains, and gives
  // lastEnrollSampleStatus and remainingSamples.
  qvd::cbor::Map count(const FingerSample& sample) {
    Enrollment& enrollment = *key_.ram.enrollment;
    if (sample.status == kSampleGood && enrollment.remaining > 0) --enrollment.remaining;
    if (sample.remaining) enrollment.remaining = *sample.remaining;
    qvd::cbor::Map reply{{Value::integer(5), number(sample.status)}, {Value::integer(6), number(enrollment.remaining)}};
    if (enrollment.remaining == 0) {
      key_.stored.fingerprints.push_back({enrollment.template_id, std::nullopt});
      key_.ram.enrollment.reset();
    }
    return reply;
  }

  Bytes new_template_id() const {
    while (true) {
      Bytes id = random_bytes(2);
      if (find_template(id) == key_.stored.fingerprints.end()) return id;
    }
  }

  std::vector<FingerprintTemplate>::iterator find_template(const Bytes& id) const {
    auto& stored = key_.stored.fingerprints;
    return std::find_if(stored.begin(), stored.end(),
                        [&id](const FingerprintTemplate& entry) { return entry.id == id; });
  }

  const Value empty_ = Value::map({});
  Authenticator& key_;
  std::uint8_t command_;
  std::span<const std::uint8_t> parameters_;
  RequestMembers& members_;
  RequestMembers* sub_ = nullptr;  // subCommandParams of an authorised request
};

}  // namespace

std::vector<std::uint8_t> bio_enrollment(Authenticator& key, std::uint8_t command,
                                         std::span<const std::uint8_t> parameters) {
  auto map = read_parameter_map(parameters);
  if (const auto* status = std::get_if<std::uint8_t>(&map)) return status_reply(*status);
  RequestMembers members(std::get<Value>(map));
  const auto modality = members.unsigned_number(0x01);
  const auto subcommand = members.unsigned_number(0x02);
  const auto get_modality = members.boolean(0x06);
  if (members.error()) return status_reply(members.error());
  if (get_modality == true) return ok_reply(Value::map({{Value::integer(1), number(kFingerprintModality)}}));
  if (!modality || !subcommand) return status_reply(kCtap2ErrMissingParameter);
  if (*modality != kFingerprintModality) return status_reply(kCtap1ErrInvalidParameter);
  return BioEnrollment(key, command, parameters, members).answer(*subcommand);
}

}  // namespace softkey
