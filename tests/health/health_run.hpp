#pragma once
// A health check run against software keys on a fake clock: the answer, the progress steps in
// the order they came, and the rp ids of the getAssertion and makeCredential requests a key saw.

#include <chrono>
#include <string>
#include <vector>

#include "fido/relying_parties.hpp"
#include "fido/service_fixture.hpp"
#include "qvd/requests.hpp"

namespace health_test {

inline constexpr const char* kPath = "/dev/hidraw4";
inline constexpr const char* kPin = "482915";

struct HealthRun {
  fido_test::ServiceOverSoftKeys env;
  std::vector<std::string> steps;
  // Called with each step as it is emitted, before the run goes on.
  std::function<void(const std::string& step)> on_step;

  qvd::ServiceAnswer run(qvd::RunHealthCheck request) {
    const qvd::EventSink sink{this, [](void* context, std::string_view event, qvd::Json payload) {
                                auto& self = *static_cast<HealthRun*>(context);
                                if (event != "health-check-progress") return;
                                self.steps.push_back(payload.at("step").get<std::string>());
                                if (self.on_step) self.on_step(self.steps.back());
                              }};
    return env.service.handle_request(std::move(request), sink);
  }
};

// Touches `seconds` from now on the key's clock.
inline void touch_in(softkey::SoftKey& key, fido_test::ServiceOverSoftKeys& env, std::vector<int> seconds) {
  std::vector<qvd::Clock::time_point> times;
  for (const int s : seconds) times.push_back(env.clock.now() + std::chrono::seconds(s));
  key.touches_at(times);
}

// The rp id of every request of `command` (0x01 makeCredential, 0x02 getAssertion) the key saw.
inline std::vector<std::string> rp_ids_of(const softkey::SoftKey& key, std::uint8_t command) {
  std::vector<std::string> ids;
  for (const auto& request : key.ctap_log()) {
    if (request.command != command) continue;
    const auto decoded = request.decoded();
    const qvd::cbor::Value* rp = decoded ? decoded->find(command == 0x01 ? 2 : 1) : nullptr;
    if (rp && rp->as_text()) ids.emplace_back(*rp->as_text());
    if (rp && rp->find("id")) ids.emplace_back(*rp->find("id")->as_text());
  }
  return ids;
}

inline const qvd::Json* item(const qvd::Json& report, std::string_view id) {
  for (const auto& entry : report.at("items")) {
    if (entry.at("id") == id) return &entry;
  }
  return nullptr;
}

inline std::vector<std::string> codes(const qvd::Json& report) {
  std::vector<std::string> found;
  for (const auto& entry : report.at("items")) found.push_back(entry.at("code").get<std::string>());
  return found;
}

}  // namespace health_test
