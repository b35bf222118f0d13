#pragma once
// The ledger commands through the real dispatcher and device service on software keys, with the
// application data folder and the metadata in a fresh temporary folder. The device requests the
// commands send are recorded by kind, and a test may run something while one of them is under
// way (an edit while the user is asked to touch the key).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ledger/key_record.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_files.hpp"
#include "mds/cache_file.hpp"
#include "mds/store_test_service.hpp"
#include "pipeline_support.hpp"
#include "qvd/service.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"

namespace pipeline_test {

using zo::ledger::RegisteredKeyRecord;

// The AAGUID of the CTAP 2.1 software key, hyphenated as its information gives it.
inline constexpr const char* kSoftKeyAaguid = "5f3b7c1e-2121-4d0a-9b61-0c2e514e2121";

// A record of the FIDO2 or the U2F kind whose anchor no software key holds.
inline RegisteredKeyRecord foreign_record(const std::string& id, const std::string& credential_id,
                                          const std::string& protocol = "ctap2") {
  return RegisteredKeyRecord{.id = id,
                             .credential_id = credential_id,
                             .protocol = protocol,
                             .rp_id = "ledger.example",
                             .nickname = "foreign " + id,
                             .color_tag = "#64748B",
                             .memo = "",
                             .tags = {},
                             .product_name = "Other Key",
                             .aaguid = "",
                             .registered_at = "2026-01-01T00:00:00+00:00",
                             .last_connected_at = "2026-01-01T00:00:00+00:00",
                             .updated_at = std::nullopt,
                             .custom_fields = {}};
}

class LedgerCommandTest : public LoggedTest {
 protected:
  static constexpr const char* kPath = "/dev/hidraw5";

  void SetUp() override {
    LoggedTest::SetUp();
    zo::mds::replace_process_mds_service(metadata_.tools());
    runtime_ = std::make_unique<zo::AppRuntime>(
        [this](qvd::ServiceRequest request, qvd::EventSink sink) { return forward(std::move(request), sink); }, clock_);
    handler_ = runtime_->command_handler(zo::AppLink{
        .emit = [](std::string, const qvd::Json&) {},
        .quit = [](int) {},
        .uninstall = {},
        .desktop = nullptr,
        .data_folder = data_folder(),
    });
  }

  void TearDown() override {
    runtime_.reset();
    zo::mds::replace_process_mds_service(zo::mds::system_mds_tools());
    LoggedTest::TearDown();
  }

  zo::ledger::DataFolder data_folder() const {
    return [path = root_ / "data"]() -> qvd::Result<std::filesystem::path> { return path; };
  }

  softkey::SoftKey& plug(softkey::KeyConfig config) { return keys_.plug(kPath, std::move(config)); }

  zo::pipeline::ReplyOutcome invoke(const std::string& name, qvd::Json args = qvd::Json::object()) {
    CaughtReply caught;
    handler_(name, std::move(args), caught.reply());
    return caught.outcome();
  }

  // The answer of a command that must succeed, read back when the command wrote it as text.
  qvd::Json answer(const std::string& name, qvd::Json args = qvd::Json::object()) {
    const auto outcome = invoke(name, std::move(args));
    EXPECT_TRUE(outcome.ok) << name << ": " << outcome.error;
    return outcome.written ? qvd::Json::parse(*outcome.written) : outcome.value;
  }

  // The error text of a command that must fail.
  std::string refusal(const std::string& name, qvd::Json args = qvd::Json::object()) {
    const auto outcome = invoke(name, std::move(args));
    EXPECT_FALSE(outcome.ok) << name << " answered " << outcome.value.dump();
    return outcome.error;
  }

  void store(const std::vector<RegisteredKeyRecord>& records) {
    ASSERT_TRUE(zo::ledger::save_key_store(data_folder(), records).ok());
  }
  std::vector<RegisteredKeyRecord> stored() {
    auto records = zo::ledger::load_key_store(data_folder());
    EXPECT_TRUE(records.ok()) << records.error();
    return records ? *records : std::vector<RegisteredKeyRecord>();
  }
  std::filesystem::path keys_file() const { return root_ / "data" / "keys.json"; }

  // The kinds of the device requests the commands sent since the last call.
  std::vector<std::string> requests() {
    const std::lock_guard lock(mutex_);
    return std::exchange(requests_, {});
  }

  // `hook` runs once on the request's thread when the next request of the kind `wire_name`
  // arrives, before the key sees it.
  void before_request(std::string wire_name, std::function<void()> hook) {
    const std::lock_guard lock(mutex_);
    hooks_[std::move(wire_name)] = std::move(hook);
  }

  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
  zo::mds::testing::TestService metadata_;

 private:
  qvd::ServiceAnswer forward(qvd::ServiceRequest request, qvd::EventSink sink) {
    std::function<void()> hook;
    {
      const std::lock_guard lock(mutex_);
      const std::string kind(qvd::request_wire_name(request));
      requests_.push_back(kind);
      if (const auto found = hooks_.find(kind); found != hooks_.end()) hook = std::move(found->second);
      hooks_.erase(kind);
    }
    if (hook) hook();
    return service_.handle_request(std::move(request), sink);
  }

  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::map<std::string, std::function<void()>> hooks_;
  std::unique_ptr<zo::AppRuntime> runtime_;
  zo::pipeline::CommandHandler handler_;
};

}  // namespace pipeline_test
