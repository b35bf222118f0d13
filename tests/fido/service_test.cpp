// The device service's dispatch: answers, flags, locks and the kinds still to come.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include "fido/messages.hpp"
#include "fido/request_handlers.hpp"
#include "service_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::ServiceOverSoftKeys;
using fido_test::every_kind;

TEST(DeviceService, WireNamesFollowTheKindOrder) {
  const std::vector<std::string_view> expected = {
      "getDeviceStatus", "pollDeviceStatus", "selectDevice", "getDeviceInfo", "probeIsU2fOnly",
      "registerKeyAnchor", "registerKeyAnchorU2f", "identifyKey", "identifyKeyU2f", "identifyKeyU2fSilent",
      "setPin", "changePin", "getPinRetries", "setMinPinLength", "forceChangePin", "toggleAlwaysUv",
      "getPasskeyMetadata", "listPasskeys", "deletePasskey", "getBioSensorInfo", "listFingerprints",
      "setFingerprintName", "removeFingerprint", "startBioEnroll", "cancelBioEnroll", "resetDevice",
      "startResetWizard", "cancelReset", "executeCtapCommand", "playgroundRegister", "playgroundAuthenticate",
      "playgroundPinRequirement", "runHealthCheck", "deriveHmacSecretForBackup", "recoverHmacSecretForRestore"};
  const auto kinds = every_kind();
  ASSERT_EQ(kinds.size(), expected.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(qvd::request_wire_name(kinds[i]), expected[i]) << i;
}

// The dispatch has no default answer: a kind without its own does not compile. The second
// check keeps the first honest, should a catch-all overload ever creep into the handler set.
struct KindNobodyAnswers {
  static constexpr std::string_view wire_name = "kindNobodyAnswers";
};
static_assert(qvd::fido::AnswersEvery<qvd::ServiceRequest>);
static_assert(!qvd::fido::AnswersEvery<std::variant<qvd::GetDeviceStatus, KindNobodyAnswers>>);

TEST(DeviceService, KindsNotBuiltYetSaySoWithoutTouchingTheKey) {
  ServiceOverSoftKeys env;
  auto& key = env.plug("/dev/hidraw1");
  const std::set<std::size_t> working = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                         16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33, 34};
  for (qvd::ServiceRequest& request : every_kind()) {
    const std::size_t kind = request.index();
    if (working.contains(kind)) continue;
    auto answer = env.run(std::move(request));
    ASSERT_FALSE(answer.ok()) << kind;
    EXPECT_EQ(answer.error(), qvd::fido::kNotImplemented) << kind;
  }
  EXPECT_TRUE(key.messages().empty());
}

TEST(DeviceService, CancelRequestsAnswerNullAndSetTheirFlags) {
  ServiceOverSoftKeys env;
  auto reset = env.run(qvd::CancelReset{});
  ASSERT_TRUE(reset.ok());
  EXPECT_EQ(reset->dump(), "null");
  EXPECT_TRUE(env.service.state().reset_cancel.requested());

  auto bio = env.run(qvd::CancelBioEnroll{});
  ASSERT_TRUE(bio.ok());
  EXPECT_EQ(bio->dump(), "null");
  EXPECT_TRUE(env.service.state().bio_enroll_cancel.requested());
}

TEST(DeviceService, StartingALongOperationForgetsAnEarlierCancel) {
  ServiceOverSoftKeys env;
  ASSERT_TRUE(env.run(qvd::CancelReset{}).ok());
  ASSERT_TRUE(env.run(qvd::CancelBioEnroll{}).ok());
  (void)env.run(qvd::StartResetWizard{});
  (void)env.run(qvd::StartBioEnroll{});
  EXPECT_FALSE(env.service.state().reset_cancel.requested());
  EXPECT_FALSE(env.service.state().bio_enroll_cancel.requested());
  EXPECT_FALSE(env.service.state().reset_wizard_active.load());
}

TEST(DeviceService, StatusAndCancelRequestsCompleteWhileAnotherRequestHoldsTheDeviceLock) {
  ServiceOverSoftKeys env;
  env.plug("/dev/hidraw1");
  std::unique_lock held(env.service.state().device_lock);

  std::vector<qvd::ServiceRequest> requests;
  requests.emplace_back(qvd::GetDeviceStatus{});
  requests.emplace_back(qvd::PollDeviceStatus{});
  requests.emplace_back(qvd::SelectDevice{"/dev/hidraw1"});
  requests.emplace_back(qvd::CancelBioEnroll{});
  requests.emplace_back(qvd::CancelReset{});
  for (qvd::ServiceRequest& request : requests) {
    const auto name = qvd::request_wire_name(request);
    auto answer = std::async(std::launch::async, [&env, r = std::move(request)]() mutable { return env.run(std::move(r)); });
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready) << name;
    EXPECT_TRUE(answer.get().ok()) << name;
  }
}

// A HID layer whose enumeration throws, as a broken platform layer might.
class ThrowingHid : public qvd::HidBackend {
 public:
  explicit ThrowingHid(qvd::HidBackend& inner) : inner_(inner) {}
  bool armed = true;
  qvd::Result<std::vector<qvd::HidDeviceInfo>> enumerate() override {
    if (armed) throw std::runtime_error("enumeration blew up");
    return inner_.enumerate();
  }
  qvd::Result<std::unique_ptr<qvd::HidDevice>> open(const std::string& path) override { return inner_.open(path); }

 private:
  qvd::HidBackend& inner_;
};

TEST(DeviceService, ABodyThatThrowsAnswersAnErrorTextAndLeavesTheLocksUsable) {
  softkey::FakeClock clock;
  softkey::SoftHidBackend keys(clock);
  keys.plug("/dev/hidraw1", softkey::KeyConfig::ctap21());
  ThrowingHid hid(keys);
  qvd::DeviceService service(hid, clock);

  auto failed = service.handle_request(qvd::GetDeviceStatus{}, qvd::discarding_sink());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), std::string(qvd::fido::kInternalErrorLeadIn) + "enumeration blew up");

  hid.armed = false;
  auto status = service.handle_request(qvd::GetDeviceStatus{}, qvd::discarding_sink());
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ((*status)["deviceCount"], 1);
  std::unique_lock device(service.state().device_lock, std::try_to_lock);
  std::unique_lock selection(service.state().selection_lock, std::try_to_lock);
  EXPECT_TRUE(device.owns_lock());
  EXPECT_TRUE(selection.owns_lock());
}

}  // namespace
