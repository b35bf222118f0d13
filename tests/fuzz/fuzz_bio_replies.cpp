// Fuzzes what the fingerprint requests make of a key's bio-enrollment replies.
//
// Input: the first byte chooses the request (sensor information, the list, naming, removing,
// enrolling), the second is the key's CTAPHID capability flags, the rest the key's replies as
// scripted_key.hpp describes them: getInfo, then the PIN token's exchanges and the
// bio-enrollment replies (modality, sensor information, templates, enrolment samples).
// No answer may be the internal-error text (an exception escaped a reader), and every answer and
// every progress event must write as JSON (names from keys are made valid UTF-8 on the way).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "fido/messages.hpp"
#include "qvd/service.hpp"
#include "scripted_key.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

qvd::ServiceRequest bio_request(std::uint8_t choice) {
  const auto pin = [] { return qvd::SecretText("1234"); };
  switch (choice % 5) {
    case 0:
      return qvd::GetBioSensorInfo{};
    case 1:
      return qvd::ListFingerprints{.pin = pin()};
    case 2:
      return qvd::SetFingerprintName{.template_id = "0102", .name = "Thumb", .pin = pin()};
    case 3:
      return qvd::RemoveFingerprint{.template_id = "0102", .pin = pin()};
    default:
      return qvd::StartBioEnroll{.pin = pin(), .friendly_name = "Thumb"};
  }
}

void write_event(void*, std::string_view, qvd::Json payload) { static_cast<void>(payload.dump()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fuzz::ReplayClock clock;
  fuzz::ReplyScript script(std::span<const std::uint8_t>(data, size).subspan(2));
  fuzz::ScriptedBackend backend(script, clock, data[1]);
  qvd::DeviceService service(backend, clock);
  const qvd::ServiceAnswer answer = service.handle_request(bio_request(data[0]), qvd::EventSink{nullptr, &write_event});
  if (!answer) {
    check(!answer.error().starts_with(qvd::fido::kInternalErrorLeadIn));
    return 0;
  }
  static_cast<void>(answer->dump());
  return 0;
}
