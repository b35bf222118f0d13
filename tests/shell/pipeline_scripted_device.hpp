#pragma once
// A stand-in for the device service that answers every request from a script the test sets,
// and remembers the kinds it was asked for.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/client.hpp"
#include "qvd/device_info.hpp"
#include "qvd/device_status.hpp"
#include "qvd/passkeys.hpp"
#include "qvd/fingerprints.hpp"
#include "qvd/service.hpp"

namespace pipeline_test {

class ScriptedDevice {
 public:
  using Answer = std::function<qvd::ServiceAnswer(const qvd::ServiceRequest& request, qvd::EventSink sink)>;

  // Until a test says otherwise: each kind answers a reply of the shape its readers expect (a
  // status without keys, the key information or passkey counts at their defaults, an empty
  // record or list), or null.
  ScriptedDevice() : answer_(default_answer) {}

  void answer_with(Answer answer) {
    const std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

  std::vector<std::string> requests() {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

  zo::device::DeviceClient::RequestHandler handler() {
    return [this](qvd::ServiceRequest request, qvd::EventSink sink) {
      Answer answer;
      {
        const std::lock_guard lock(mutex_);
        requests_.emplace_back(qvd::request_wire_name(request));
        answer = answer_;
      }
      return answer(request, sink);
    };
  }

  static qvd::ServiceAnswer default_answer(const qvd::ServiceRequest& request, qvd::EventSink) {
    if (zo::device::is_status_request(request) || std::holds_alternative<qvd::SelectDevice>(request)) {
      return qvd::to_json(qvd::DeviceStatusEvent{});
    }
    if (std::holds_alternative<qvd::ListPasskeys>(request) || std::holds_alternative<qvd::ListFingerprints>(request)) {
      return qvd::Json::array();
    }
    if (std::holds_alternative<qvd::GetDeviceInfo>(request)) return qvd::to_json(qvd::DeviceInfoDto{});
    if (std::holds_alternative<qvd::GetPasskeyMetadata>(request)) return qvd::to_json(qvd::PasskeyMetadataDto{});
    if (std::holds_alternative<qvd::GetBioSensorInfo>(request)) return qvd::to_json(qvd::BioSensorInfoDto{});
    if (std::holds_alternative<qvd::StartBioEnroll>(request)) return qvd::to_json(qvd::FingerprintEntryDto{});
    return qvd::Json(nullptr);
  }

 private:
  std::mutex mutex_;
  Answer answer_;
  std::vector<std::string> requests_;
};

}  // namespace pipeline_test
