// The software HID layer: enumeration, opening, reading on the clock, plugging and its faults.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "softkey/fake_clock.hpp"
#include "softkey/raw_host.hpp"
#include "softkey/soft_hid_backend.hpp"

namespace softkey {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Usage page 1 with usage 6 is the HID standard's keyboard, so code that picks out FIDO keys by
// usage page has something to pass over.
qvd::HidDeviceInfo keyboard(const std::string& path) {
  qvd::HidDeviceInfo info;
  info.path = path;
  info.vendor_id = 0x046D;
  info.product_id = 0xC31C;
  info.product = "USB Keyboard";
  info.usage_page = 0x0001;
  info.usage = 0x06;
  return info;
}

std::vector<std::string> paths(const std::vector<qvd::HidDeviceInfo>& devices) {
  std::vector<std::string> result;
  for (const auto& device : devices) result.push_back(device.path);
  return result;
}

// A failed enumeration marks the test as failed but does not stop it; the caller then compares
// against an empty list.
std::vector<std::string> enumerated_paths(SoftHidBackend& backend) {
  auto devices = backend.enumerate();
  EXPECT_TRUE(devices.ok());
  return devices ? paths(*devices) : std::vector<std::string>{};
}

TEST(Enumeration, ListsEveryDeviceInPlugOrder) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  EXPECT_TRUE(enumerated_paths(backend).empty());
  KeyConfig nameless = KeyConfig::ctap20();
  nameless.product = "";
  // The paths are plugged in the order 3, 0, 1, so a list sorted by path would not pass.
  backend.plug("/dev/hidraw3", KeyConfig::ctap21());
  backend.plug_other_device(keyboard("/dev/hidraw0"));
  backend.plug("/dev/hidraw1", nameless);
  auto devices = backend.enumerate();
  ASSERT_TRUE(devices.ok());
  ASSERT_EQ(paths(*devices), (std::vector<std::string>{"/dev/hidraw3", "/dev/hidraw0", "/dev/hidraw1"}));
  // plug() took its configuration by value, so a fresh one from the same factory serves as the
  // expected values.
  const KeyConfig ctap21 = KeyConfig::ctap21();
  EXPECT_EQ((*devices)[0].vendor_id, ctap21.vendor_id);
  EXPECT_EQ((*devices)[0].product_id, ctap21.product_id);
  EXPECT_EQ((*devices)[0].product, ctap21.product);
  EXPECT_EQ((*devices)[0].serial, ctap21.serial);
  EXPECT_EQ((*devices)[0].usage_page, 0xF1D0);
  EXPECT_EQ((*devices)[1].usage_page, 0x0001);
  EXPECT_EQ((*devices)[2].product, "");
  EXPECT_EQ(backend.key("/dev/hidraw3")->config().path, "/dev/hidraw3");
  // The keyboard is listed, yet it has no key behind it to return.
  EXPECT_EQ(backend.key("/dev/hidraw0"), nullptr);
}

TEST(Enumeration, FailsAsOftenAsOrdered) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  // Two calls use up the two failures, and the third call lists the device again.
  backend.fail_enumeration("hid_init failed", 2);
  for (int i = 0; i < 2; ++i) {
    auto devices = backend.enumerate();
    ASSERT_FALSE(devices.ok());
    EXPECT_EQ(devices.error(), "hid_init failed");
  }
  EXPECT_EQ(enumerated_paths(backend), std::vector<std::string>{"/dev/hidraw0"});

  // Without a count the failure is kEveryTime, which is negative and not counted down, so only
  // restore_enumeration() ends it.
  backend.fail_enumeration("gone for good");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(backend.enumerate().ok());
  backend.restore_enumeration();
  EXPECT_TRUE(backend.enumerate().ok());
}

TEST(Open, FailsAsOrderedThenSucceeds) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw2", KeyConfig::ctap20());
  // The text is handed back unchanged, so the test supplies the complete message and not just the
  // reason.
  backend.fail_next_opens("/dev/hidraw2", 2, permission_denied_text("/dev/hidraw2"));
  for (int i = 0; i < 2; ++i) {
    auto device = backend.open("/dev/hidraw2");
    ASSERT_FALSE(device.ok());
    EXPECT_EQ(device.error(), "Failed to open a device with path '/dev/hidraw2': Permission denied");
  }
  // The third open finds the order used up. The device it returns is closed again at the end of
  // the statement.
  EXPECT_TRUE(backend.open("/dev/hidraw2").ok());
}

TEST(Open, UnknownPathFailsLikeAMissingNode) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  auto device = backend.open("/dev/hidraw9");
  ASSERT_FALSE(device.ok());
  EXPECT_EQ(device.error(), "Failed to open a device with path '/dev/hidraw9': No such file or directory");
}

TEST(Open, HandlesAreCountedUntilClosed) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  {
    auto first = backend.open("/dev/hidraw0");
    // A second open of the same path is allowed and counts as a handle of its own.
    auto second = backend.open("/dev/hidraw0");
    EXPECT_EQ(backend.open_handles("/dev/hidraw0"), 2);
  }
  // Leaving the block destroyed both devices, and each took its handle off the slot's list.
  EXPECT_EQ(backend.open_handles("/dev/hidraw0"), 0);
}

// `result` is what write() must return: the number of bytes handed in, with the report id
// included, or -1 for a refused report.
struct WriteCase {
  const char* name;
  Bytes report;
  int result;
};

class Write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Write, TakesReportsWithReportIdZero) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  auto device = backend.open("/dev/hidraw0");
  ASSERT_TRUE(device.ok());
  EXPECT_EQ((*device)->write(GetParam().report), GetParam().result);
  // Only a refusal leaves an error text to compare.
  if (GetParam().result < 0) {
    EXPECT_EQ((*device)->last_error(), "Invalid argument");
  }
}

// Builds an INIT request of `size` bytes: report id 0, the broadcast channel, the command and a
// length of 8, followed by a nonce of zeros. At size 9 just one nonce byte is present, and the key
// must find the other seven in the padding.
Bytes init_report(std::size_t size) {
  Bytes report(size, 0);
  const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, kCmdInit, 0x00, 0x08};
  // The smaller of the two sizes keeps the copy inside a report that is shorter than the header.
  std::copy(header, header + std::min(size, sizeof header), report.begin());
  return report;
}

// 65 bytes are the report id and a full 64-byte report, and 66 is one too many. The numbered
// report has a valid size, so only its first byte of 1 can cause the refusal.
INSTANTIATE_TEST_SUITE_P(Cases, Write,
                         ::testing::Values(WriteCase{"FullReport", init_report(65), 65},
                                           WriteCase{"ShortReportIsPadded", init_report(9), 9},
                                           WriteCase{"Empty", {}, -1},
                                           WriteCase{"TooLong", init_report(66), -1},
                                           WriteCase{"NumberedReport", Bytes(65, 0x01), -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Read, NothingQueuedWaitsTheTimeoutOnTheClock) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  backend.plug_other_device(keyboard("/dev/hidraw1"));
  for (const char* path : {"/dev/hidraw0", "/dev/hidraw1"}) {
    auto device = backend.open(path);
    ASSERT_TRUE(device.ok());
    std::uint8_t buffer[65];
    const auto before = clock.elapsed();
    EXPECT_EQ((*device)->read(buffer, 250), 0);
    // Measured on the fake clock, which the backend's pause moves forward, so the test does not
    // take that long itself.
    EXPECT_EQ(clock.elapsed() - before, 250ms);
    // Neither an idle key nor a keyboard has an event due, so a read without a deadline returns 0
    // at once and does not block for good.
    EXPECT_EQ((*device)->read(buffer, -1), 0) << "nothing will ever come";
  }
}

TEST(Read, DeliversReportsWithoutOrWithReportId) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  KeyConfig with_id = KeyConfig::ctap20();
  with_id.reads_with_report_id = true;
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  backend.plug("/dev/hidraw1", with_id);
  for (const auto& [path, size] : {std::pair{"/dev/hidraw0", 64}, std::pair{"/dev/hidraw1", 65}}) {
    auto device = backend.open(path);
    ASSERT_TRUE(device.ok());
    const std::uint8_t nonce[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(host::write_message(**device, kBroadcastCid, kCmdInit, nonce));
    // The first byte starts out nonzero, so finding 0 there later proves that read() wrote the
    // report id.
    std::uint8_t buffer[65] = {0xEE};
    ASSERT_EQ((*device)->read(buffer, 100), size);
    // Skips the report id where there is one: 65 - 64 gives 1, and 64 - 64 gives 0.
    const std::uint8_t* packet = buffer + (size - 64);
    if (size == 65) {
      EXPECT_EQ(buffer[0], 0);
    }
    // The reply comes on the broadcast channel because the request was sent there; the new channel
    // id is inside the payload.
    EXPECT_EQ(read_cid(packet), kBroadcastCid);
    EXPECT_EQ(packet[4], kCmdInit);
    // Four channel bytes, the command and two length bytes come first, so index 7 holds the first
    // byte of the echoed nonce.
    EXPECT_EQ(packet[7], 1);
  }
}

TEST(Read, EveryOpenHandleSeesEveryReport) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  auto mine = backend.open("/dev/hidraw0");
  auto theirs = backend.open("/dev/hidraw0");
  ASSERT_TRUE(mine.ok() && theirs.ok());
  const std::uint32_t cid = host::allocate_channel(**mine);
  // The other handle saw the INIT reply too.
  const auto seen = host::read_message(**theirs, 0);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->command, kCmdInit);
  // In the INIT payload the allocated channel id follows the 8 nonce bytes.
  EXPECT_EQ(read_cid(seen->payload.data() + 8), cid);
}

TEST(Unplug, MakesOpenHandlesFailLikeARemovedNode) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  // The second key shows that unplugging one path leaves the others in the list.
  backend.plug("/dev/hidraw1", KeyConfig::ctap21());
  auto device = backend.open("/dev/hidraw0");
  ASSERT_TRUE(device.ok());
  backend.unplug("/dev/hidraw0");
  EXPECT_EQ(enumerated_paths(backend), std::vector<std::string>{"/dev/hidraw1"});
  std::uint8_t buffer[65] = {0};
  // The missing device is noticed before the report is examined, so the error names the device and
  // not an argument.
  EXPECT_EQ((*device)->write(buffer), -1);
  EXPECT_EQ((*device)->last_error(), "No such device");
  EXPECT_EQ((*device)->read(buffer, 100), -1);
  EXPECT_EQ((*device)->last_error(), "No such device");
  EXPECT_FALSE(backend.open("/dev/hidraw0").ok());
  EXPECT_EQ(backend.key("/dev/hidraw0"), nullptr);
}

TEST(Unplug, InTheMiddleOfARequest) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  auto device = backend.open("/dev/hidraw0");
  ASSERT_TRUE(device.ok());
  const std::uint32_t cid = host::allocate_channel(**device);
  // Ordered after the channel allocation, which writes a report of its own and would otherwise use
  // up the count.
  backend.unplug_after_reports("/dev/hidraw0", 1);
  // The first packet of a two-packet request goes out, then the key is gone.
  EXPECT_FALSE(host::write_message(**device, cid, kCmdPing, Bytes(100, 1)));
  EXPECT_EQ((*device)->last_error(), "No such device");
  // A device removed by the countdown leaves the list just as one removed by unplug() does.
  EXPECT_TRUE(enumerated_paths(backend).empty());
}

TEST(Unplug, BetweenRequestAndReply) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  auto device = backend.open("/dev/hidraw0");
  ASSERT_TRUE(device.ok());
  const std::uint32_t cid = host::allocate_channel(**device);
  // A PING of 100 bytes takes two packets, 57 bytes and 43, so the count runs out on the last one
  // and the whole write still succeeds.
  backend.unplug_after_reports("/dev/hidraw0", 2);
  EXPECT_TRUE(host::write_message(**device, cid, kCmdPing, Bytes(100, 1)));
  std::uint8_t buffer[65];
  // The echo was queued by the last write, but the removal that followed cleared the queue, so the
  // read finds no report.
  EXPECT_EQ((*device)->read(buffer, 100), -1);
  EXPECT_EQ((*device)->last_error(), "No such device");
}

TEST(Replug, PowerCyclesTheKeyAndPutsItLastInTheList) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  SoftKey& key = backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  backend.plug("/dev/hidraw1", KeyConfig::ctap21());
  auto old_device = backend.open("/dev/hidraw0");
  ASSERT_TRUE(old_device.ok());
  const std::uint32_t cid = host::allocate_channel(**old_device);
  ASSERT_TRUE(host::write_message(**old_device, cid, kCmdCbor, Bytes{0x04}));
  // Moves the clock away from the moment of plugging, so that the power-up time checked below can
  // only come from the replug.
  clock.advance(2s);

  SoftKey& replugged = backend.replug("/dev/hidraw0");
  // Comparing addresses shows that the key object itself came back and was not rebuilt from its
  // configuration.
  EXPECT_EQ(&replugged, &key) << "the same key, with what it stores";
  // The request log belongs to the object and not to its RAM, so the request from before the power
  // cycle is still in it.
  EXPECT_EQ(replugged.ctap_log().size(), 1u);
  EXPECT_EQ(replugged.powered_up_at(), clock.now());
  EXPECT_EQ(enumerated_paths(backend), (std::vector<std::string>{"/dev/hidraw1", "/dev/hidraw0"}));

  std::uint8_t buffer[65];
  EXPECT_EQ((*old_device)->read(buffer, 100), -1) << "handles of the old node stay dead";
  auto device = backend.open("/dev/hidraw0");
  ASSERT_TRUE(device.ok());
  EXPECT_FALSE(host::read_report(**device, 100).has_value()) << "the unread reply is gone with the RAM";
  // Uses the channel id from before the power cycle on purpose; the key must have forgotten it.
  ASSERT_TRUE(host::write_message(**device, cid, kCmdPing, Bytes{1}));
  const auto reply = host::read_message(**device, 100);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, host::error_message(cid, kErrInvalidChannel)) << "channels live in RAM";
}

TEST(Replug, BringsBackAKeyThatWasUnplugged) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  SoftKey& key = backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  backend.unplug("/dev/hidraw0");
  EXPECT_TRUE(enumerated_paths(backend).empty());
  // A key unplugged earlier comes back by the same call as one that is still plugged in.
  EXPECT_EQ(&backend.replug("/dev/hidraw0"), &key);
  EXPECT_EQ(enumerated_paths(backend), std::vector<std::string>{"/dev/hidraw0"});
}

TEST(Replug, IntoAnotherPortTheSameKeyIsListedAtItsNewPath) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  // The PIN is part of the stored state, so finding it again later shows that the move kept that
  // state.
  SoftKey& key = backend.plug("/dev/hidraw0", KeyConfig::ctap21().with_pin("2468"));
  backend.plug("/dev/hidraw1", KeyConfig::ctap20());
  backend.unplug("/dev/hidraw0");

  SoftKey& replugged = backend.replug("/dev/hidraw0", "/dev/hidraw4");
  EXPECT_EQ(&replugged, &key);
  EXPECT_TRUE(replugged.stored().pin.has_value());
  EXPECT_EQ(replugged.config().path, "/dev/hidraw4");
  EXPECT_EQ(enumerated_paths(backend), (std::vector<std::string>{"/dev/hidraw1", "/dev/hidraw4"}));
  auto devices = backend.enumerate();
  ASSERT_TRUE(devices.ok());
  EXPECT_EQ(devices->back().serial, key.config().serial);
  // The old path is empty after the move, so opening it fails as it does for an unknown node.
  EXPECT_FALSE(backend.open("/dev/hidraw0").ok());
  EXPECT_EQ(backend.key("/dev/hidraw4"), &key);
}

TEST(Concurrency, EnumerationRunsWhileADeviceIsRead) {
  FakeClock clock;
  SoftHidBackend backend(clock);
  SoftKey& key = backend.plug("/dev/hidraw0", KeyConfig::ctap20());
  auto device = backend.open("/dev/hidraw0");
  ASSERT_TRUE(device.ok());
  const std::uint32_t cid = host::allocate_channel(**device);
  std::atomic<bool> done{false};
  std::atomic<int> listings{0};
  // Enumerates without a pause until told to stop, so it competes for the backend's mutex during
  // the reads and writes below.
  std::thread monitor([&] {
    while (!done) {
      if (backend.enumerate().ok()) ++listings;
    }
  });
  while (listings == 0) std::this_thread::yield();
  for (int i = 0; i < 200; ++i) {
    // The delay is longer than one 100 ms read, so read() has to wait on the clock and lets go of
    // the mutex meanwhile. The order covers one reply and is renewed each round. The status has no
    // effect here, as keep-alives are sent only for CBOR requests.
    key.delay_next_reply(150ms, KeepaliveStatus::Processing, kCmdPing);
    // The values 0 to 199 all differ, so a reply left over from an earlier round would not match.
    ASSERT_TRUE(host::write_message(**device, cid, kCmdPing, Bytes{static_cast<std::uint8_t>(i)}));
    std::optional<host::Message> reply;
    while (!reply || reply->command == kCmdKeepalive) reply = host::read_message(**device, 100);
    EXPECT_EQ(reply->payload, Bytes{static_cast<std::uint8_t>(i)});
  }
  done = true;
  // The thread refers to the backend and the flags on this stack, so it must end before they do.
  monitor.join();
}

}  // namespace
}  // namespace softkey
