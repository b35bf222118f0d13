// Faults a test orders from a key, each seen in the reports the key emits.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "softkey/fake_clock.hpp"
#include "softkey/raw_host.hpp"
#include "softkey/soft_key.hpp"

namespace softkey {
namespace {

using host::Message;
using host::RawHost;
using Bytes = std::vector<std::uint8_t>;

const Bytes kLongPing(150, 0x42);  // three packets

struct FaultCase {
  const char* name;
  ReplyFault fault;
  // Checks the reports of the spoiled reply to a 150-byte PING on channel `cid`.
  std::function<void(const std::vector<Report>& reports, std::uint32_t cid)> check;
};

std::vector<Report> proper_reply(std::uint32_t cid) { return host::frame(cid, kCmdPing, kLongPing); }

const std::vector<FaultCase> kFaults = {
    {"Silence", ReplyFault::silence(), [](const auto& reports, std::uint32_t) { EXPECT_TRUE(reports.empty()); }},
    {"ErrorPacket", ReplyFault::error_packet(kErrOther),
     [](const auto& reports, std::uint32_t cid) {
       EXPECT_EQ(host::parse(reports), (std::vector<Message>{host::error_message(cid, kErrOther)}));
     }},
    {"ForeignInitPackets", ReplyFault::foreign_init_packets(3),
     [](const auto& reports, std::uint32_t cid) {
       ASSERT_EQ(reports.size(), 6u);
       for (int i = 0; i < 3; ++i) {
         EXPECT_NE(read_cid(reports[i].data()), cid);
         EXPECT_EQ(reports[i][4], kCmdPing);  // looks like a reply, only the channel differs
       }
       EXPECT_EQ(std::vector<Report>(reports.begin() + 3, reports.end()), proper_reply(cid));
     }},
    {"ForeignContinuationPackets", ReplyFault::foreign_continuation_packets(2),
     [](const auto& reports, std::uint32_t cid) {
       ASSERT_EQ(reports.size(), 5u);
       for (int i = 0; i < 2; ++i) {
         EXPECT_NE(read_cid(reports[i].data()), cid);
         EXPECT_EQ(reports[i][4], i);
       }
       EXPECT_EQ(std::vector<Report>(reports.begin() + 2, reports.end()), proper_reply(cid));
     }},
    {"ForeignKeepalives", ReplyFault::foreign_keepalives(2),
     [](const auto& reports, std::uint32_t cid) {
       ASSERT_EQ(reports.size(), 5u);
       for (int i = 0; i < 2; ++i) {
         EXPECT_NE(read_cid(reports[i].data()), cid);
         EXPECT_EQ(reports[i][4], kCmdKeepalive);
         EXPECT_EQ(reports[i][7], static_cast<std::uint8_t>(KeepaliveStatus::UpNeeded));
       }
       EXPECT_EQ(std::vector<Report>(reports.begin() + 2, reports.end()), proper_reply(cid));
     }},
    {"Truncated", ReplyFault::truncated(2),
     [](const auto& reports, std::uint32_t cid) {
       const std::vector<Report> proper = proper_reply(cid);
       EXPECT_EQ(reports, std::vector<Report>(proper.begin(), proper.begin() + 2));
     }},
    {"RandomPacket", ReplyFault::random_packet(),
     [](const auto& reports, std::uint32_t cid) {
       ASSERT_EQ(reports.size(), 1u);
       EXPECT_NE(reports[0], proper_reply(cid)[0]);
     }},
    {"WrongCommand", ReplyFault::wrong_command(kCmdMsg),
     [](const auto& reports, std::uint32_t cid) {
       EXPECT_EQ(host::parse(reports), (std::vector<Message>{{cid, kCmdMsg, kLongPing}}));
     }},
    {"WrongSequence", ReplyFault::wrong_sequence(),
     [](const auto& reports, std::uint32_t cid) {
       ASSERT_EQ(reports.size(), 3u);
       EXPECT_EQ(read_cid(reports[1].data()), cid);
       EXPECT_EQ(reports[1][4], 1);
       EXPECT_EQ(reports[2][4], 2);
       EXPECT_FALSE(host::parse(reports).has_value());
     }},
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, SpoilTheNextReplyOnly) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap20(), clock);
  RawHost host(key);
  const std::uint32_t cid = host.allocate_channel();
  key.inject(GetParam().fault);
  host.send(cid, kCmdPing, kLongPing);
  GetParam().check(host.reports(), cid);
  // The key is not left busy, and the next reply is sound.
  EXPECT_EQ(host.exchange(cid, kCmdPing, kLongPing), (std::vector<Message>{{cid, kCmdPing, kLongPing}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Faults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, WaitForARequestOfTheirCommand) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap20(), clock);
  RawHost host(key);
  key.inject(ReplyFault::error_packet(kErrOther, kCmdCbor));
  const std::uint32_t cid = host.allocate_channel();
  EXPECT_NE(cid, 0u);
  EXPECT_EQ(host.exchange(cid, kCmdPing, Bytes{1}), (std::vector<Message>{{cid, kCmdPing, {1}}}));
  EXPECT_EQ(host.exchange(cid, kCmdCbor, Bytes{0x04}), (std::vector<Message>{host::error_message(cid, kErrOther)}));
  // The getInfo request itself reached the key.
  EXPECT_EQ(key.ctap_log().size(), 1u);
}

TEST(Faults, CanSilenceInitSoChannelAllocationGoesUnanswered) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap20(), clock);
  RawHost host(key);
  key.inject(ReplyFault::silence(kCmdInit));
  EXPECT_EQ(host.allocate_channel(), 0u);
  EXPECT_NE(host.allocate_channel(), 0u);
}

TEST(Faults, InitRepliesToAnotherNonceComeFirstOnTheBroadcastChannel) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap20(), clock);
  RawHost host(key);
  key.inject(ReplyFault::other_nonce_init_replies(2));
  const Bytes nonce{1, 2, 3, 4, 5, 6, 7, 8};
  const auto replies = host.exchange(kBroadcastCid, kCmdInit, nonce);
  ASSERT_EQ(replies.size(), 3u);
  for (const Message& reply : replies) {
    EXPECT_EQ(reply.cid, kBroadcastCid);
    EXPECT_EQ(reply.command, kCmdInit);
    ASSERT_EQ(reply.payload.size(), 17u);
  }
  EXPECT_NE(Bytes(replies[0].payload.begin(), replies[0].payload.begin() + 8), nonce);
  EXPECT_NE(read_cid(replies[0].payload.data() + 8), read_cid(replies[2].payload.data() + 8));
  EXPECT_EQ(Bytes(replies[2].payload.begin(), replies[2].payload.begin() + 8), nonce);
}

TEST(Faults, RepeatAsOftenAsOrdered) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap20(), clock);
  RawHost host(key);
  const std::uint32_t cid = host.allocate_channel();
  ReplyFault silence = ReplyFault::silence();
  silence.times = 2;
  key.inject(silence);
  EXPECT_TRUE(host.exchange(cid, kCmdPing, Bytes{1}).empty());
  EXPECT_TRUE(host.exchange(cid, kCmdPing, Bytes{2}).empty());
  EXPECT_EQ(host.exchange(cid, kCmdPing, Bytes{3}), (std::vector<Message>{{cid, kCmdPing, {3}}}));
}

TEST(Faults, QueuedFaultsApplyInOrder) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap20(), clock);
  RawHost host(key);
  const std::uint32_t cid = host.allocate_channel();
  key.inject(ReplyFault::error_packet(0x7F));
  key.inject(ReplyFault::wrong_command(kCmdWink));
  EXPECT_EQ(host.exchange(cid, kCmdPing, Bytes{1}), (std::vector<Message>{host::error_message(cid, 0x7F)}));
  EXPECT_EQ(host.exchange(cid, kCmdPing, Bytes{2}), (std::vector<Message>{{cid, kCmdWink, {2}}}));
}

TEST(Faults, ApplyToADelayedReplyWhenItIsSent) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap20(), clock);
  RawHost host(key);
  const std::uint32_t cid = host.allocate_channel();
  key.delay_next_reply(std::chrono::milliseconds(150), KeepaliveStatus::Processing);
  key.inject(ReplyFault::error_packet(kErrOther, kCmdCbor));
  host.send(cid, kCmdCbor, Bytes{0x04});
  clock.advance(std::chrono::milliseconds(150));
  key.run_due();
  EXPECT_EQ(host.messages(),
            (std::vector<Message>{{cid, kCmdKeepalive, {1}}, host::error_message(cid, kErrOther)}));
}

}  // namespace
}  // namespace softkey
