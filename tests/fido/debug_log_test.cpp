// What the device core writes at debug level while it asks a key: one line per HID frame each
// way, with its channel, kind and time, and how long the request waited for the device lock;
// never a frame's payload.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "log_capture.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::LogCapture;
using fido_test::ServiceOverSoftKeys;

constexpr const char* kPath = "/dev/hidraw3";

std::vector<std::string> messages_under(const std::vector<fido_test::LogLine>& lines, std::string_view target) {
  std::vector<std::string> messages;
  for (const auto& line : lines) {
    if (line.target == target && line.level == qvd::LogLevel::Debug) messages.push_back(line.message);
  }
  return messages;
}

// The lines a getDeviceInfo leaves when the log takes lines from `most_detailed` up.
std::vector<fido_test::LogLine> lines_of_device_info(qvd::LogLevel most_detailed) {
  LogCapture log(most_detailed);
  ServiceOverSoftKeys env;
  env.plug(kPath);
  EXPECT_TRUE(env.run(qvd::GetDeviceInfo{}).ok());
  return log.taken();
}

TEST(DebugLog, EveryFrameOfARequestWithItsChannelAndTime) {
  const auto frames = messages_under(lines_of_device_info(qvd::LogLevel::Debug), "qvd_fido_core::ctaphid");
  ASSERT_GE(frames.size(), 4u);
  const std::regex frame(
      "(sent|received) frame: channel [0-9a-f]{8}, (command 0x[0-9a-f]{2}, [0-9]+ bytes in the message|continuation "
      "[0-9]+), at [0-9]+\\.[0-9]{3} ms");
  for (const std::string& line : frames) EXPECT_TRUE(std::regex_match(line, frame)) << line;
  // The channel allocation first: our INIT on the broadcast channel, the key's reply on it.
  EXPECT_TRUE(frames[0].starts_with("sent frame: channel ffffffff, command 0x86, 8 bytes in the message"))
      << frames[0];
  EXPECT_TRUE(frames[1].starts_with("received frame: channel ffffffff, command 0x86, 17 bytes in the message"))
      << frames[1];
  // getInfo's reply is longer than one frame: its continuations are each a line of their own.
  EXPECT_NE(std::find_if(frames.begin(), frames.end(),
                         [](const std::string& line) { return line.starts_with("received frame") &&
                                                                  line.find("continuation 0,") != std::string::npos; }),
            frames.end());
}

TEST(DebugLog, HowLongARequestWaitedForTheDeviceLock) {
  const auto service_lines = messages_under(lines_of_device_info(qvd::LogLevel::Debug), "qvd_fido_core::fido::service");
  ASSERT_FALSE(service_lines.empty());
  for (const std::string& line : service_lines) {
    EXPECT_TRUE(std::regex_match(line, std::regex("waited [0-9]+ ms for the device lock"))) << line;
  }
}

TEST(DebugLog, NothingBelowInfoUnlessAskedFor) { EXPECT_TRUE(lines_of_device_info(qvd::LogLevel::Info).empty()); }

}  // namespace
