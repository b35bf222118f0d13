#include "ctaphid/transaction.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "reply_packets.hpp"
#include "scripted_device.hpp"

namespace ctaphid_test {
namespace {

using namespace std::chrono_literals;
using qvd::ctaphid::ChannelId;
using qvd::ctaphid::kCmdCbor;
using qvd::ctaphid::kCmdError;
using qvd::ctaphid::kCmdInit;
using qvd::ctaphid::kCmdKeepalive;

constexpr ChannelId kCid{0x01, 0x02, 0x03, 0x04};
constexpr ChannelId kForeign{0x09, 0x08, 0x07, 0x06};
constexpr auto kBudget = 5s;

const char kReplyTimeout[] = "応答がタイムアウトしました。";
const char kContinuationTimeout[] = "継続パケットの受信がタイムアウトしました。";
const char kOutOfOrder[] = "継続パケットの順序が不正です。";

class Exchange {
 public:
  softkey::FakeClock clock;
  ScriptedDevice device{clock};

  qvd::Result<Bytes> transact(std::span<const std::uint8_t> message, std::chrono::seconds budget = kBudget) {
    return qvd::ctaphid::ctaphid_transact(device, clock, kCid, kCmdCbor, message, budget);
  }
};

// Replies of every size come back whole, whether reads carry the report id or not.
class ReassemblyTest : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {};

TEST_P(ReassemblyTest, ReturnsExactlyTheReplyMessage) {
  const auto [size, report_id] = GetParam();
  Exchange exchange;
  const Bytes reply = numbered_bytes(size);
  const auto packets = reply_packets(kCid, kCmdCbor, reply);
  for (const Bytes& packet : packets) exchange.device.deliver(report_id ? with_report_id(packet) : packet);

  const auto result = exchange.transact(Bytes{0x04});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, reply);
  // One short poll for the first packet, one read per continuation packet.
  std::vector<int> expected_timeouts(packets.size(), 1000);
  expected_timeouts[0] = 100;
  EXPECT_EQ(exchange.device.read_timeouts(), expected_timeouts);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReassemblyTest,
                         ::testing::Combine(::testing::Values(0, 57, 58, 117, 7609), ::testing::Bool()),
                         [](const auto& info) {
                           return "bytes_" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_read_as_65" : "_read_as_64");
                         });

TEST(TransactionTest, WritesEveryReportOfTheRequestBeforeReading) {
  Exchange exchange;
  const Bytes request = numbered_bytes(117);
  exchange.device.deliver(init_packet(kCid, kCmdCbor, 1, Bytes{0x00}));
  ASSERT_TRUE(exchange.transact(request).ok());
  const auto& written = exchange.device.written();
  ASSERT_EQ(written.size(), 3u);
  for (std::size_t i = 0; i < written.size(); ++i) {
    const auto expected = qvd::ctaphid::ctaphid_frame_packets(kCid, kCmdCbor, request)[i];
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written[i].begin(), written[i].end())) << i;
  }
}

TEST(TransactionTest, RefusesAMessageOverTheLimitBeforeWritingAnything) {
  Exchange exchange;
  const auto result = exchange.transact(numbered_bytes(7610));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "送信メッセージが大きすぎます (最大 7609 バイト)。");
  EXPECT_TRUE(exchange.device.written().empty());
  EXPECT_TRUE(exchange.device.read_timeouts().empty());
}

TEST(TransactionTest, SendsAMessageOfTheLimit) {
  Exchange exchange;
  exchange.device.deliver(init_packet(kCid, kCmdCbor, 1, Bytes{0x00}));
  ASSERT_TRUE(exchange.transact(numbered_bytes(7609)).ok());
  EXPECT_EQ(exchange.device.written().size(), 129u);
}

TEST(TransactionTest, BudgetCountsFromTheLastReportWritten) {
  Exchange exchange;
  exchange.device.set_write_duration(2s);
  const auto result = exchange.transact(numbered_bytes(117));  // three reports, 6 s of writing
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), kReplyTimeout);
  EXPECT_EQ(exchange.clock.now() - exchange.device.last_write_end(), kBudget);
  EXPECT_EQ(exchange.clock.elapsed(), 6s + kBudget);
}

// An INIT carries an 8-byte nonce and only those bytes are looked for in the replies; a longer
// "nonce", as a fuzzer may pass, would be compared past the end of a received packet.
class InitNonceSizeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(InitNonceSizeTest, OnlyAnEightByteNonceIsSent) {
  const std::size_t size = GetParam();
  Exchange exchange;
  const Bytes nonce = numbered_bytes(size);
  Bytes reply = numbered_bytes(17);
  std::copy_n(nonce.begin(), std::min<std::size_t>(size, 8), reply.begin());
  exchange.device.deliver(init_packet(kCid, kCmdInit, reply.size(), reply));
  const auto result = qvd::ctaphid::ctaphid_transact(exchange.device, exchange.clock, kCid, kCmdInit, nonce, kBudget);
  if (size == 8) {
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, reply);
    return;
  }
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "CTAPHID_INIT のノンスは 8 バイトです。");
  EXPECT_TRUE(exchange.device.written().empty());
}

INSTANTIATE_TEST_SUITE_P(NonceBytes, InitNonceSizeTest, ::testing::Values(0, 7, 8, 9, 64, 7609));

class WriteFailureTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WriteFailureTest, StopsAtTheFailingWrite) {
  Exchange exchange;
  exchange.device.fail_write(GetParam(), "デバイスが外されました");
  exchange.device.deliver(init_packet(kCid, kCmdCbor, 0));
  const auto result = exchange.transact(numbered_bytes(117));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "パケット送信失敗: デバイスが外されました");
  EXPECT_EQ(exchange.device.written().size(), GetParam() + 1) << "no report after the failing one";
  EXPECT_TRUE(exchange.device.read_timeouts().empty());
}

INSTANTIATE_TEST_SUITE_P(FailingWrite, WriteFailureTest, ::testing::Values(0, 1, 2));

// A script played to an exchange that sends one CBOR request, and what the exchange must give.
struct ScriptCase {
  const char* name;
  std::function<void(ScriptedDevice&)> script;
  std::string expected_error;  // empty: the reply numbered_bytes(expected_reply_size)
  std::size_t expected_reply_size = 0;
};

// Parameterised tests are named by the case; its bytes say nothing in a failure message.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

class ScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptTest, EndsAsExpected) {
  const ScriptCase& c = GetParam();
  Exchange exchange;
  c.script(exchange.device);
  const auto result = exchange.transact(Bytes{0x04});
  if (c.expected_error.empty()) {
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, numbered_bytes(c.expected_reply_size));
  } else {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.expected_error);
  }
}

std::string case_name(const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; }

// The reply of `size` bytes on our channel, packet by packet.
std::vector<Bytes> ours(std::size_t size) { return reply_packets(kCid, kCmdCbor, numbered_bytes(size)); }

void repeat(ScriptedDevice& device, const Bytes& report, std::chrono::milliseconds every, std::chrono::seconds for_) {
  for (auto t = every; t <= for_; t += every) device.deliver(report, every);
}

INSTANTIATE_TEST_SUITE_P(
    FirstPacket, ScriptTest,
    ::testing::Values(
        ScriptCase{"silence_times_out", [](ScriptedDevice&) {}, kReplyTimeout},
        ScriptCase{"keepalives_are_skipped",
                   [](ScriptedDevice& d) {
                     d.deliver(init_packet(kCid, kCmdKeepalive, 1, Bytes{0x02}), 300ms);
                     d.deliver(init_packet(kCid, kCmdKeepalive, 1, Bytes{0x01}), 300ms);
                     d.deliver_all(ours(10));
                   },
                   "", 10},
        ScriptCase{"error_packet_06",
                   [](ScriptedDevice& d) { d.deliver(init_packet(kCid, kCmdError, 1, Bytes{0x06})); },
                   "CTAPHID 通信エラー: 0x06"},
        ScriptCase{"error_packet_in_lower_case_hex",
                   [](ScriptedDevice& d) { d.deliver(with_report_id(init_packet(kCid, kCmdError, 1, Bytes{0xAB}))); },
                   "CTAPHID 通信エラー: 0xab"},
        ScriptCase{"unexpected_command",
                   [](ScriptedDevice& d) { d.deliver(init_packet(kCid, 0x83, 2, Bytes{0x90, 0x00})); },
                   "予期せぬ CTAPHID コマンドを受信しました: 0x83"},
        ScriptCase{"unexpected_command_in_lower_case_hex",
                   [](ScriptedDevice& d) { d.deliver(init_packet(kCid, 0xAE, 0)); },
                   "予期せぬ CTAPHID コマンドを受信しました: 0xae"},
        ScriptCase{"continuation_instead_of_first_packet",
                   [](ScriptedDevice& d) { d.deliver(continuation_packet(kCid, 0, Bytes{1, 2})); },
                   "予期せぬ CTAPHID コマンドを受信しました: 0x00"},
        ScriptCase{"read_failure",
                   [](ScriptedDevice& d) {
                     d.deliver(init_packet(kCid, kCmdKeepalive, 1, Bytes{0x01}));
                     d.fail_read("I/O error");
                   },
                   "パケット受信失敗: I/O error"},
        ScriptCase{"other_channels_are_skipped",
                   [](ScriptedDevice& d) {
                     d.deliver(init_packet(kForeign, kCmdCbor, 3, Bytes{7, 7, 7}));
                     d.deliver(with_report_id(init_packet(kForeign, kCmdCbor, 3, Bytes{7, 7, 7})));
                     d.deliver(init_packet(kForeign, kCmdError, 1, Bytes{0x06}));
                     d.deliver(init_packet(kForeign, 0x83, 0));
                     d.deliver(continuation_packet(kForeign, 0));
                     d.deliver_all(ours(10));
                   },
                   "", 10},
        ScriptCase{"other_channels_do_not_hold_off_the_deadline",
                   [](ScriptedDevice& d) { repeat(d, init_packet(kForeign, kCmdCbor, 0), 50ms, 6s); },
                   kReplyTimeout},
        ScriptCase{"short_reads_are_skipped",
                   [](ScriptedDevice& d) {
                     d.deliver(Bytes{0x01});
                     d.deliver(Bytes{0x01, 0x02, 0x03, 0x04});
                     d.deliver(Bytes{0x00, 0x01, 0x02, 0x03, 0x04});  // report id and channel, no command
                     d.deliver_all(ours(10));
                   },
                   "", 10},
        ScriptCase{"short_reads_do_not_hold_off_the_deadline",
                   [](ScriptedDevice& d) { repeat(d, Bytes{0xBF}, 50ms, 6s); }, kReplyTimeout}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Continuation, ScriptTest,
    ::testing::Values(
        ScriptCase{"read_failure",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(100)[0]);
                     d.fail_read("I/O error");
                   },
                   "継続パケット受信失敗: I/O error"},
        ScriptCase{"silence_times_out", [](ScriptedDevice& d) { d.deliver(ours(100)[0]); }, kContinuationTimeout},
        ScriptCase{"sequence_must_start_at_0",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(200)[0]);
                     d.deliver(continuation_packet(kCid, 1, numbered_bytes(200)));
                   },
                   kOutOfOrder},
        ScriptCase{"repeated_sequence_number",
                   [](ScriptedDevice& d) {
                     const auto packets = ours(200);
                     d.deliver(packets[0]);
                     d.deliver(packets[1]);
                     d.deliver(packets[1]);
                   },
                   kOutOfOrder},
        ScriptCase{"first_packet_on_our_channel_mid_reply",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(100)[0]);
                     d.deliver(init_packet(kCid, kCmdKeepalive, 1, Bytes{0x01}));
                   },
                   kOutOfOrder},
        ScriptCase{"other_channels_are_skipped",
                   [](ScriptedDevice& d) {
                     const auto packets = ours(200);
                     d.deliver(packets[0]);
                     d.deliver(continuation_packet(kForeign, 0, Bytes(59, 0xEE)));
                     d.deliver(packets[1]);
                     d.deliver(continuation_packet(kForeign, 1, Bytes(59, 0xEE)));
                     d.deliver(init_packet(kForeign, kCmdError, 1, Bytes{0x06}));
                     d.deliver(packets[2]);
                     d.deliver(packets[3]);
                   },
                   "", 200},
        ScriptCase{"other_channels_skipped_when_read_as_65",
                   [](ScriptedDevice& d) {
                     const auto packets = ours(100);
                     d.deliver(with_report_id(packets[0]));
                     d.deliver(with_report_id(continuation_packet(kForeign, 0, Bytes(59, 0xEE))));
                     d.deliver(with_report_id(packets[1]));
                   },
                   "", 100},
        ScriptCase{"short_reads_are_skipped",
                   [](ScriptedDevice& d) {
                     const auto packets = ours(100);
                     d.deliver(packets[0]);
                     d.deliver(Bytes{0x01, 0x02, 0x03});
                     d.deliver(Bytes{0x01, 0x02, 0x03, 0x04});  // channel without sequence number
                     d.deliver(packets[1]);
                   },
                   "", 100}),
    case_name);

// The 1000 ms a continuation packet may take counts from the last packet of the reply; what
// other programs or broken reads deliver in between does not restart it.
INSTANTIATE_TEST_SUITE_P(
    ContinuationWindow, ScriptTest,
    ::testing::Values(
        ScriptCase{"packet_at_1000ms",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(100)[0]);
                     d.deliver(ours(100)[1], 1000ms);
                   },
                   "", 100},
        ScriptCase{"packet_at_1001ms",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(100)[0]);
                     d.deliver(ours(100)[1], 1001ms);
                   },
                   kContinuationTimeout},
        ScriptCase{"each_packet_of_ours_restarts_the_window",
                   [](ScriptedDevice& d) {
                     const auto packets = ours(200);
                     d.deliver(packets[0]);
                     d.deliver(packets[1], 900ms);
                     d.deliver(packets[2], 900ms);
                     d.deliver(packets[3], 900ms);
                   },
                   "", 200},
        ScriptCase{"other_channel_then_ours_within_the_window",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(100)[0]);
                     d.deliver(continuation_packet(kForeign, 0), 600ms);
                     d.deliver(ours(100)[1], 400ms);
                   },
                   "", 100},
        ScriptCase{"other_channel_then_ours_after_the_window",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(100)[0]);
                     d.deliver(continuation_packet(kForeign, 0), 600ms);
                     d.deliver(ours(100)[1], 401ms);
                   },
                   kContinuationTimeout},
        ScriptCase{"short_read_then_ours_after_the_window",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(100)[0]);
                     d.deliver(Bytes{0x01, 0x02}, 600ms);
                     d.deliver(ours(100)[1], 401ms);
                   },
                   kContinuationTimeout},
        ScriptCase{"endless_other_channel_traffic",
                   [](ScriptedDevice& d) {
                     d.deliver(ours(100)[0]);
                     repeat(d, continuation_packet(kForeign, 0), 10ms, 3s);
                   },
                   kContinuationTimeout}),
    case_name);

}  // namespace
}  // namespace ctaphid_test
