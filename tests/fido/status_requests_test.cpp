// The status requests and the selection rule, against software keys.

#include <gtest/gtest.h>

#include "fido/messages.hpp"
#include "fido/sessions.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::named;
using fido_test::ServiceOverSoftKeys;
using qvd::Json;

TEST(StatusRequests, NoKeyAnswersTheEmptyStatusAndClearsTheSelection) {
  ServiceOverSoftKeys env;
  env.service.state().selected_device_id = "/dev/hidraw9";

  auto answer = env.run(qvd::GetDeviceStatus{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->dump(),
            R"({"connected":false,"deviceCount":0,"productName":null,"devices":[],"selectedDeviceId":null,)"
            R"("serviceUnavailable":false})");
  EXPECT_EQ(env.selection(), std::nullopt);
}

TEST(StatusRequests, FirstKeyIsSelectedAndMembersComeInOrder) {
  ServiceOverSoftKeys env;
  auto one = named("Key One");
  one.product_id = 1;
  auto two = named("Key Two");
  two.product_id = 1;
  env.plug("/dev/hidraw1", one);
  env.plug("/dev/hidraw2", two);
  env.hid.plug_other_device({.path = "/dev/hidraw3", .vendor_id = 0x046d, .product = "Keyboard", .usage_page = 0x01});

  auto answer = env.run(qvd::GetDeviceStatus{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->dump(),
            R"({"connected":true,"deviceCount":2,"productName":"Key One","devices":[)"
            R"({"id":"/dev/hidraw1","productName":"Key One","vid":4617,"pid":1},)"
            R"({"id":"/dev/hidraw2","productName":"Key Two","vid":4617,"pid":1}],)"
            R"("selectedDeviceId":"/dev/hidraw1","serviceUnavailable":false})");
}

TEST(StatusRequests, SelectedKeyUnpluggedMovesTheSelectionOnlyAtTheNextStatusRequest) {
  ServiceOverSoftKeys env;
  env.plug("/dev/hidraw1", named("Key One"));
  env.plug("/dev/hidraw2", named("Key Two"));

  auto selected = env.run(qvd::SelectDevice{"/dev/hidraw2"});
  ASSERT_TRUE(selected.ok()) << selected.error();
  EXPECT_EQ((*selected)["selectedDeviceId"], "/dev/hidraw2");
  EXPECT_EQ((*selected)["productName"], "Key Two");

  env.hid.unplug("/dev/hidraw2");
  // An operation before the next status request must not fall back to another key silently.
  auto fido = qvd::fido::open_fido_session(env.service, {});
  ASSERT_FALSE(fido.ok());
  EXPECT_EQ(fido.error(), qvd::fido::kSelectedDeviceGone);
  auto raw = qvd::fido::open_raw_session(env.service);
  ASSERT_FALSE(raw.ok());
  EXPECT_EQ(raw.error(), qvd::fido::kSelectedDeviceGone);
  EXPECT_EQ(env.selection(), "/dev/hidraw2");

  auto status = env.run(qvd::PollDeviceStatus{});
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ((*status)["selectedDeviceId"], "/dev/hidraw1");
  EXPECT_EQ((*status)["productName"], "Key One");
  EXPECT_EQ((*status)["deviceCount"], 1);
}

TEST(StatusRequests, SelectingAnUnknownKeyFailsAndKeepsTheSelection) {
  ServiceOverSoftKeys env;
  env.plug("/dev/hidraw1");
  env.plug("/dev/hidraw2");
  ASSERT_TRUE(env.run(qvd::SelectDevice{"/dev/hidraw2"}).ok());

  auto answer = env.run(qvd::SelectDevice{"/dev/hidraw7"});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), qvd::fido::kSelectedDeviceGone);
  EXPECT_EQ(env.selection(), "/dev/hidraw2");
}

TEST(StatusRequests, KeyWithoutProductStringIsNamedByItsIdsInLowerCaseHex) {
  ServiceOverSoftKeys env;
  auto config = named("");
  config.vendor_id = 0xAB;
  config.product_id = 0xEF;
  env.plug("/dev/hidraw4", config);

  auto answer = env.run(qvd::GetDeviceStatus{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["devices"][0]["productName"], "FIDO Security Key (00ab:00ef)");
  EXPECT_EQ((*answer)["productName"], "FIDO Security Key (00ab:00ef)");
}

// A path that cannot serve as an id (not UTF-8, or empty, which the page would read as
// "nothing selected") gives one made of the vendor and product ids.
TEST(StatusRequests, PathThatCannotBeAnIdGivesAVidPidId) {
  for (const std::string& path : {std::string("/dev/hid\xff"), std::string()}) {
    ServiceOverSoftKeys env;
    auto config = named("Odd Path");
    config.vendor_id = 0x1050;
    config.product_id = 0x0407;
    env.plug(path, config);

    auto answer = env.run(qvd::GetDeviceStatus{});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ((*answer)["devices"][0]["id"], "vidpid:1050:0407") << path;
    EXPECT_EQ((*answer)["selectedDeviceId"], "vidpid:1050:0407") << path;
  }
}

TEST(StatusRequests, ProductStringThatIsNotUtf8IsRepairedBeforeItEntersJson) {
  ServiceOverSoftKeys env;
  env.plug("/dev/hidraw1", named("Key\xc3"));

  auto answer = env.run(qvd::GetDeviceStatus{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["productName"], "Key\xEF\xBF\xBD");
}

TEST(StatusRequests, PollAnswersNullWhileTheResetWizardRuns) {
  ServiceOverSoftKeys env;
  env.plug("/dev/hidraw1");
  env.service.state().reset_wizard_active = true;
  auto during = env.run(qvd::PollDeviceStatus{});
  ASSERT_TRUE(during.ok());
  EXPECT_TRUE(during->is_null());
  // getDeviceStatus is not affected.
  EXPECT_TRUE((*env.run(qvd::GetDeviceStatus{}))["connected"].get<bool>());

  env.service.state().reset_wizard_active = false;
  auto after = env.run(qvd::PollDeviceStatus{});
  ASSERT_TRUE(after.ok());
  EXPECT_EQ((*after)["deviceCount"], 1);
}

TEST(StatusRequests, EnumerationFailureIsAnErrorTextNotACrash) {
  ServiceOverSoftKeys env;
  env.hid.fail_enumeration("udev unavailable");
  for (qvd::ServiceRequest request : {qvd::ServiceRequest{qvd::GetDeviceStatus{}}, qvd::ServiceRequest{qvd::PollDeviceStatus{}},
                                      qvd::ServiceRequest{qvd::SelectDevice{"/dev/hidraw1"}}}) {
    auto answer = env.run(std::move(request));
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "HID API 初期化失敗: udev unavailable");
  }
}

}  // namespace
