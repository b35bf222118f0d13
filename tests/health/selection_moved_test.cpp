// A health check whose selection moves to another key at any moment: every step that opens the
// key again refuses the other one, so it never sees a packet (let alone the PIN), and the run
// ends with SELECTED_DEVICE_GONE. Only a move after the last opening leaves the report standing.

#include <gtest/gtest.h>

#include <functional>

#include "health_run.hpp"

namespace {

using namespace health_test;
using qvd::RunHealthCheck;
using qvd::SecretText;
using softkey::KeyConfig;

constexpr const char* kOtherPath = "/dev/hidraw5";

// Calls `after_enumeration` each time the keys have been listed, before the caller looks at
// the selection: the moment another request could move it.
class ListingHook : public qvd::HidBackend {
 public:
  explicit ListingHook(qvd::HidBackend& inner) : inner_(inner) {}
  std::function<void()> after_enumeration;

  qvd::Result<std::vector<qvd::HidDeviceInfo>> enumerate() override {
    auto listed = inner_.enumerate();
    if (after_enumeration) after_enumeration();
    return listed;
  }
  qvd::Result<std::unique_ptr<qvd::HidDevice>> open(const std::string& path) override { return inner_.open(path); }

 private:
  qvd::HidBackend& inner_;
};

struct MovedRun {
  softkey::FakeClock clock;
  softkey::SoftHidBackend keys{clock};
  ListingHook hid{keys};
  qvd::DeviceService service{hid, clock};
  softkey::SoftKey& first = keys.plug(kPath, KeyConfig::ctap21().with_pin(kPin).with_bio_enrollment({0x09}));
  softkey::SoftKey& other = keys.plug(kOtherPath, KeyConfig::ctap21().with_pin(kPin).with_bio_enrollment({0x09}));
  int listings = 0;

  // Runs a full check; the selection moves to the other key right after listing number
  // `move_after` (never when 0).
  qvd::ServiceAnswer run(int move_after) {
    service.state().selected_device_id = kPath;
    first.touches_at({clock.now() + std::chrono::seconds(1), clock.now() + std::chrono::seconds(2)});
    hid.after_enumeration = [this, move_after] {
      if (++listings == move_after) service.state().selected_device_id = kOtherPath;
    };
    return service.handle_request(RunHealthCheck{.pin = SecretText(kPin)}, qvd::discarding_sink());
  }
};

int listings_in_a_full_run() {
  MovedRun run;
  EXPECT_TRUE(run.run(0).ok());
  return run.listings;
}

TEST(HealthCheckSelectionMoved, TheOtherKeyNeverHearsFromTheRun) {
  const int listings = listings_in_a_full_run();
  ASSERT_GT(listings, 4);
  // The first listing finds the key the run examines; a move from then on comes too late.
  for (int move_after = 2; move_after <= listings; ++move_after) {
    SCOPED_TRACE(move_after);
    MovedRun run;
    auto answer = run.run(move_after);
    EXPECT_TRUE(run.other.messages().empty());
    EXPECT_EQ(run.first.stored().pin_retries, 8);
    if (move_after < listings) {
      EXPECT_TRUE(!answer.ok() && answer.error().starts_with("SELECTED_DEVICE_GONE:"))
          << (answer.ok() ? answer->dump() : answer.error());
    } else {
      EXPECT_TRUE(answer.ok()) << answer.error();
    }
  }
}

}  // namespace
