// The console's channel allocation read by read: a reply to our INIT is taken only when it holds
// the new channel, and one cut short ends the wait with the console's text at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/console_channel.hpp"
#include "fido/hex_text.hpp"
#include "fuzz/replay_device.hpp"

namespace {

// A broadcast INIT reply: header, the nonce (filled in by the device), channel 12345678, version
// and capabilities.
const std::string kInitReply = "ffffffff860011" + std::string(16, '0') + "12345678" + "0201000000";

struct AllocationCase {
  const char* name;
  std::string read;  // hexadecimal; the device echoes our nonce into it
  std::string outcome;  // the channel id, or the failure text
};

class ConsoleAllocation : public ::testing::TestWithParam<AllocationCase> {};
void PrintTo(const AllocationCase& c, std::ostream* out) { *out << c.name; }

TEST_P(ConsoleAllocation, TakesOnlyAReplyThatHoldsTheChannel) {
  std::string padded = GetParam().read;
  padded.resize(2 * std::max<std::size_t>(padded.size() / 2, 64), '0');
  std::vector<std::uint8_t> input{0x40, static_cast<std::uint8_t>(GetParam().read.size() / 2)};
  const auto bytes = *qvd::fido::from_hex(padded);
  input.insert(input.end(), bytes.begin(), bytes.end());

  fuzz::ReplayClock clock;
  qvd::console::PacketTrace trace;
  const auto started = clock.now();
  auto channel = qvd::console::ConsoleChannel::allocate(std::make_unique<fuzz::ReplayDevice>(input, clock), clock, trace);
  EXPECT_EQ(channel.ok() ? qvd::fido::to_hex(channel->cid()) : channel.error(), GetParam().outcome);
  EXPECT_LT(clock.now() - started, std::chrono::seconds(3));  // answered, not waited out
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ConsoleAllocation,
    ::testing::Values(AllocationCase{"header_only", kInitReply.substr(0, 14), "CTAPHID_INIT 応答パケットが短すぎます。"},
                      AllocationCase{"nonce_without_channel", kInitReply.substr(0, 30),
                                     "CTAPHID_INIT 応答パケットが短すぎます。"},
                      AllocationCase{"the_whole_reply", kInitReply, "12345678"},
                      AllocationCase{"a_full_read_with_the_report_id_in_front",
                                     "00" + kInitReply + std::string(128 - kInitReply.size(), '0'), "12345678"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
