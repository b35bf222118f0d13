// The device core over key programs: the status requests list them by their product names, and a
// test build pointed at a key folder through its environment uses that folder.

#include <cstdlib>

#include <gtest/gtest.h>

#include "qvd/clock.hpp"
#include "qvd/service.hpp"
#include "softkey/fake_clock.hpp"
#include "testing/test_key_environment.hpp"
#include "testkeys/key_folder.hpp"

namespace zo::testing {
namespace {

// The names keep the reply's order, so comparisons check order too; at throws when a member is
// missing, which fails the test.
std::vector<std::string> listed_product_names(const qvd::Json& status) {
  std::vector<std::string> names;
  for (const auto& device : status.at("devices")) names.push_back(device.at("productName").get<std::string>());
  return names;
}

TEST(DeviceService, ListsTheKeyProgramsOfTheFolder) {
  KeyFolder folder;
  qvd::DeviceService service(folder.backend(), qvd::system_clock());
  ASSERT_TRUE(folder.plug("a", "ctap21", {"--product", "Desk Key"}));
  // No product name is given, so the expected "Soft Key U2F" comes from the preset.
  ASSERT_TRUE(folder.plug("b", "u2f-only"));

  auto status = service.handle_request(qvd::GetDeviceStatus{}, qvd::discarding_sink());
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(status->at("deviceCount"), 2);
  EXPECT_EQ(listed_product_names(*status), (std::vector<std::string>{"Desk Key", "Soft Key U2F"}));
  EXPECT_EQ(status->at("devices")[0].at("id"), folder.path_of("a"));

  folder.unplug("a");
  // The same service is asked again: the list must follow the folder, not what the first request
  // found.
  status = service.handle_request(qvd::GetDeviceStatus{}, qvd::discarding_sink());
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(listed_product_names(*status), std::vector<std::string>{"Soft Key U2F"});
}

TEST(DeviceService, EnrolsAFingerOnAKeyProgramWithASensor) {
  KeyFolder folder;
  // The pauses between captures pass at once on this clock; the key answers every capture at once.
  softkey::FakeClock clock;
  qvd::DeviceService service(folder.backend(), clock);
  ASSERT_TRUE(folder.plug("bio", "ctap21-pre", {"--pin", "1234", "--bio", "preview"}));

  auto enrolled = service.handle_request(qvd::StartBioEnroll{.pin = qvd::SecretText("1234"), .friendly_name = "Thumb"},
                                         qvd::discarding_sink());
  ASSERT_TRUE(enrolled.ok()) << enrolled.error();
  auto listed = service.handle_request(qvd::ListFingerprints{.pin = qvd::SecretText("1234")}, qvd::discarding_sink());
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ(*listed, qvd::Json::array({*enrolled}));
  EXPECT_EQ((*listed)[0].at("friendlyName"), "Thumb");
}

// Sets an environment variable for one test and restores what was there before.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The value is copied because the pointer from getenv may not survive the setenv or unsetenv
    // that follows.
    if (const char* before = std::getenv(name)) before_ = before;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (before_) ::setenv(name_, before_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  // Empty when the variable was not set, so the destructor removes it rather than setting it to an
  // empty text.
  std::optional<std::string> before_;
};

TEST(TestKeyEnvironment, WithoutAFolderTheProgramKeepsItsHidapiBackend) {
  // A null value unsets the variable; the cast gives both list items one type, which the deduction
  // of the list needs.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ScopedVariable variable("ZEVRIN_TEST_KEY_DIR", value);
    EXPECT_EQ(install_test_key_backend_from_environment(), std::nullopt);
  }
}

TEST(TestKeyEnvironment, TheProcessDeviceServiceReachesKeysOfTheNamedFolder) {
  KeyFolder folder;
  ASSERT_TRUE(folder.plug("k", "ctap20", {"--product", "Named Folder Key"}));
  // Set before the install call, which takes the folder from the environment. Declared after
  // folder, so it is destroyed first and the variable is restored before the folder object goes.
  ScopedVariable variable("ZEVRIN_TEST_KEY_DIR", folder.path().c_str());
  EXPECT_EQ(install_test_key_backend_from_environment(), folder.path());

  // The free function is asked here, not a local DeviceService, so the answer has to come through
  // the backend just installed.
  auto status = qvd::handle_request(qvd::GetDeviceStatus{}, qvd::discarding_sink());
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(listed_product_names(*status), std::vector<std::string>{"Named Folder Key"});
}

}  // namespace
}  // namespace zo::testing
