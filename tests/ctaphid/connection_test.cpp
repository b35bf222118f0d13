#include "ctaphid/connection.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "reply_packets.hpp"
#include "scripted_device.hpp"

namespace ctaphid_test {
namespace {

using namespace std::chrono_literals;
using qvd::ctaphid::ChannelId;
using qvd::ctaphid::Connection;
using qvd::ctaphid::kBroadcastChannel;
using qvd::ctaphid::kCmdCbor;
using qvd::ctaphid::kCmdInit;
using qvd::ctaphid::kCmdKeepalive;

constexpr ChannelId kNewCid{0xC0, 0xFF, 0xEE, 0x01};

struct OpenKey {
  softkey::FakeClock clock;
  ScriptedDevice* device = nullptr;  // owned by the connection
  Connection connection;

  OpenKey() {
    auto scripted = std::make_unique<ScriptedDevice>(clock);
    device = scripted.get();
    connection.device = std::move(scripted);
    connection.clock = &clock;
  }
};

// The nonce an INIT request carries: its 8 message bytes behind report id, channel, command, BCNT.
Bytes nonce_of(const Bytes& written) { return Bytes(written.begin() + 8, written.begin() + 16); }

// An INIT reply body: nonce, new channel, protocol 2, device version 5.4.3, capabilities.
Bytes init_reply(const Bytes& nonce, std::uint8_t capabilities = 0x05) {
  Bytes reply = nonce;
  reply.insert(reply.end(), kNewCid.begin(), kNewCid.end());
  reply.insert(reply.end(), {0x02, 5, 4, 3, capabilities});
  return reply;
}

// Makes the key answer INIT with `shape` applied to a correct reply.
void answer_init(OpenKey& key, std::function<Bytes(Bytes)> shape) {
  ScriptedDevice& device = *key.device;
  device.set_responder([&device, shape](const Bytes& written) {
    device.deliver_all(reply_packets(kBroadcastChannel, kCmdInit, shape(init_reply(nonce_of(written)))));
  });
}

TEST(CtaphidInitTest, SendsAVersion4UuidPrefixAsNonceOnTheBroadcastChannel) {
  std::set<Bytes> nonces;
  for (int attempt = 0; attempt < 3; ++attempt) {
    OpenKey key;
    answer_init(key, [](Bytes reply) { return reply; });
    ASSERT_TRUE(qvd::ctaphid::ctaphid_init(key.connection).ok());
    ASSERT_EQ(key.device->written().size(), 1u);
    const Bytes& request = key.device->written()[0];
    EXPECT_EQ(Bytes(request.begin() + 1, request.begin() + 5), Bytes(kBroadcastChannel.begin(), kBroadcastChannel.end()));
    EXPECT_EQ(request[5], kCmdInit);
    EXPECT_EQ(request[6], 0);
    EXPECT_EQ(request[7], 8) << "BCNT";
    const Bytes nonce = nonce_of(request);
    EXPECT_EQ(nonce[6] >> 4, 4) << "the UUID's version half-byte";
    nonces.insert(nonce);
  }
  EXPECT_EQ(nonces.size(), 3u) << "every INIT draws a fresh nonce";
}

TEST(CtaphidInitTest, StoresChannelVersionsAndCapabilities) {
  OpenKey key;
  answer_init(key, [](Bytes reply) { return reply; });
  ASSERT_TRUE(qvd::ctaphid::ctaphid_init(key.connection).ok());
  EXPECT_EQ(key.connection.cid, kNewCid);
  EXPECT_EQ(key.connection.protocol_version, 2);
  EXPECT_EQ(key.connection.device_version, "5.4.3");
  EXPECT_EQ(key.connection.capabilities, 0x05);
}

TEST(CtaphidInitTest, DeviceVersionIsDecimal) {
  OpenKey key;
  answer_init(key, [](Bytes reply) {
    reply[13] = 255;
    reply[14] = 0;
    reply[15] = 10;
    return reply;
  });
  ASSERT_TRUE(qvd::ctaphid::ctaphid_init(key.connection).ok());
  EXPECT_EQ(key.connection.device_version, "255.0.10");
}

struct InitReplyCase {
  const char* name;
  std::function<Bytes(Bytes)> shape;
  std::string expected_error;  // empty: accepted
};

// Parameterised tests are named by the case; its bytes say nothing in a failure message.
void PrintTo(const InitReplyCase& c, std::ostream* out) { *out << c.name; }

class InitReplyTest : public ::testing::TestWithParam<InitReplyCase> {};

TEST_P(InitReplyTest, ChecksLengthAndNonce) {
  const InitReplyCase& c = GetParam();
  OpenKey key;
  answer_init(key, c.shape);
  const auto result = qvd::ctaphid::ctaphid_init(key.connection);
  if (c.expected_error.empty()) {
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(key.connection.cid, kNewCid);
  } else {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.expected_error);
    EXPECT_EQ(key.connection.cid, kBroadcastChannel) << "nothing is stored from a rejected reply";
    EXPECT_EQ(key.connection.device_version, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, InitReplyTest,
    ::testing::Values(
        InitReplyCase{"bytes_17", [](Bytes reply) { return reply; }, ""},
        InitReplyCase{"bytes_16", [](Bytes reply) { return Bytes(reply.begin(), reply.end() - 1); },
                      "CTAPHID_INIT の応答が短すぎます。"},
        InitReplyCase{"empty", [](Bytes) { return Bytes{}; }, "CTAPHID_INIT の応答が短すぎます。"},
        InitReplyCase{"longer_than_17",
                      [](Bytes reply) {
                        reply.insert(reply.end(), 60, 0xAA);
                        return reply;
                      },
                      ""},
        InitReplyCase{"another_nonce_only",
                      [](Bytes reply) {
                        reply[7] ^= 0x01;
                        return reply;
                      },
                      "応答がタイムアウトしました。"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program allocating a channel at the same moment: its INIT replies arrive on the same
// broadcast channel, with or without the report id, and are passed over until ours comes.
TEST(CtaphidInitTest, RepliesToAnotherProgramsNonceArePassedOver) {
  OpenKey key;
  key.device->set_responder([&key](const Bytes& written) {
    Bytes theirs = init_reply(Bytes{9, 9, 9, 9, 9, 9, 9, 9});
    theirs[8] = 0x77;  // the channel they are given
    key.device->deliver(init_packet(kBroadcastChannel, kCmdInit, theirs.size(), theirs));
    key.device->deliver(with_report_id(init_packet(kBroadcastChannel, kCmdInit, theirs.size(), theirs)), 30ms);
    const Bytes ours = init_reply(nonce_of(written));
    key.device->deliver(init_packet(kBroadcastChannel, kCmdInit, ours.size(), ours), 40ms);
  });
  const auto result = qvd::ctaphid::ctaphid_init(key.connection);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(key.connection.cid, kNewCid);
  EXPECT_EQ(key.device->unread(), 0u);
}

TEST(CtaphidInitTest, TransportErrorIsPassedOnUnchanged) {
  OpenKey key;
  key.device->set_responder([&key](const Bytes&) {
    key.device->deliver(init_packet(kBroadcastChannel, qvd::ctaphid::kCmdError, 1, Bytes{0x06}));
  });
  const auto result = qvd::ctaphid::ctaphid_init(key.connection);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "CTAPHID 通信エラー: 0x06");
}

TEST(CtaphidCborTest, SendsOnTheAllocatedChannelAndReturnsTheWholeReply) {
  OpenKey key;
  answer_init(key, [](Bytes reply) { return reply; });
  ASSERT_TRUE(qvd::ctaphid::ctaphid_init(key.connection).ok());
  key.device->set_responder({});
  const Bytes reply{0x00, 0xA1, 0x01, 0x02};
  key.device->deliver_all(reply_packets(kNewCid, kCmdCbor, reply));

  const auto result = qvd::ctaphid::ctaphid_cbor(key.connection, Bytes{0x04});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, reply);
  const Bytes& request = key.device->written().back();
  EXPECT_EQ(Bytes(request.begin() + 1, request.begin() + 5), Bytes(kNewCid.begin(), kNewCid.end()));
  EXPECT_EQ(request[5], kCmdCbor);
  EXPECT_EQ(request[8], 0x04);
}

TEST(CtaphidCborTest, EmptyReplyIsRefused) {
  OpenKey key;
  key.connection.cid = kNewCid;
  key.device->deliver(init_packet(kNewCid, kCmdCbor, 0));
  const auto result = qvd::ctaphid::ctaphid_cbor(key.connection, Bytes{0x04});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "CTAP2 の応答が空でした。");
}

// The budgets: 5 s for INIT, 35 s for a CTAP2 request, counted from the last report written
// and not extended by keep-alives.
struct BudgetCase {
  const char* name;
  bool cbor;
  std::chrono::seconds keepalives_for;
  std::chrono::seconds expected_wait;
};

// Parameterised tests are named by the case; its bytes say nothing in a failure message.
void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.name; }

template <class Result>
std::string error_of(const Result& result) {
  return result.ok() ? std::string("(succeeded)") : result.error();
}

class BudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(BudgetTest, TimesOutAfterTheBudget) {
  const BudgetCase& c = GetParam();
  OpenKey key;
  key.connection.cid = kNewCid;
  key.device->set_write_duration(1s);
  const ChannelId channel = c.cbor ? kNewCid : kBroadcastChannel;
  for (auto t = 250ms; t <= c.keepalives_for; t += 250ms) {
    key.device->deliver(init_packet(channel, kCmdKeepalive, 1, Bytes{0x02}), 250ms);
  }

  const std::string error = c.cbor ? error_of(qvd::ctaphid::ctaphid_cbor(key.connection, numbered_bytes(100)))
                                   : error_of(qvd::ctaphid::ctaphid_init(key.connection));
  EXPECT_EQ(error, "応答がタイムアウトしました。");
  EXPECT_GE(key.clock.now() - key.device->last_write_end(), c.expected_wait);
  EXPECT_LT(key.clock.now() - key.device->last_write_end(), c.expected_wait + 250ms);
  if (c.keepalives_for > c.expected_wait) {
    EXPECT_GT(key.device->unread(), 0u) << "keep-alives were still coming";
  }
}

INSTANTIATE_TEST_SUITE_P(Budgets, BudgetTest,
                         ::testing::Values(BudgetCase{"init_silent", false, 0s, 5s},
                                           BudgetCase{"init_with_keepalives", false, 10s, 5s},
                                           BudgetCase{"cbor_silent", true, 0s, 35s},
                                           BudgetCase{"cbor_with_keepalives_for_40s", true, 40s, 35s}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ctaphid_test
