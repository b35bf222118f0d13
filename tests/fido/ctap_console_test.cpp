// The raw CTAP console against software keys: the packet trace of each exchange, framing at the
// packet boundaries, what the key's faults look like at the console, the keep-alive events, the
// cancel after a reply that never came, and the channel of its own that other programs' packets
// cannot disturb.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "service_fixture.hpp"
#include "softkey/ctap_status.hpp"

namespace {

using namespace std::chrono_literals;
using qvd::CtapCommandRequest;
using qvd::Json;
using softkey::KeyConfig;
using softkey::ReplyFault;
using softkey::SoftKey;

constexpr const char* kPath = "/dev/hidraw0";
const std::string kTimedOut = "キーからの応答がタイムアウトしました。";
// The text sent with keep-alive status 2, in which the key waits for a touch.
const std::string kTouchPrompt = "キーのタッチを待機しています (User Presence needed)...";

// Byte i has the value i modulo 256, so byte 58 is "3a" and byte 300 is "2c". As 256 is not a
// multiple of the 59 bytes in a continuation packet, neighbouring packets differ, and a lost or
// swapped one shows in the echo.
std::string hex_of_length(std::size_t bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    text += kDigits[(i >> 4) & 0x0F];
    text += kDigits[i & 0x0F];
  }
  return text;
}

// Leaves the command code unset; the one test that needs it sets it afterwards. No time-out is not
// the same as 0: without one the console reads as long as for 15000 ms, with 0 it makes only its
// ten basic reads.
CtapCommandRequest request(std::string type, std::string payload, std::optional<std::uint64_t> timeout_ms = {}) {
  return CtapCommandRequest{.command_type = std::move(type), .payload_hex = std::move(payload), .timeout_ms = timeout_ms};
}

// Reduces the trace to its packet types in order, so exchanges can be compared although their
// channels and nonces differ.
std::vector<std::string> packet_types(const Json& answer) {
  std::vector<std::string> types;
  for (const Json& packet : answer["packets"]) types.push_back(packet["packetType"]);
  return types;
}

// Asks the key what reached it, which the console's own trace could not prove.
bool received_cancel(const SoftKey& key) {
  const auto& messages = key.messages();
  return std::any_of(messages.begin(), messages.end(),
                     [](const softkey::ReceivedMessage& message) { return message.command == softkey::kCmdCancel; });
}

// GoogleTest builds a new fixture for each test, so plugged keys, injected faults, the clock and
// the collected events do not carry over. The parameterized suites below derive from it.
class Console : public ::testing::Test {
 protected:
  fido_test::ServiceOverSoftKeys keys_;
  // Grows over all the requests of one test, so an empty list at the end speaks for each of them.
  std::vector<Json> keepalives_;

  // Returns the service's answer as it is, for tests that expect a failure. The lambda captures
  // nothing, so the fixture reaches it through the sink's context pointer; any event other than a
  // keep-alive fails the test.
  qvd::ServiceAnswer run(CtapCommandRequest console_request) {
    const qvd::EventSink sink{this, [](void* context, std::string_view event, Json payload) {
                                EXPECT_EQ(event, "ctap-keepalive");
                                static_cast<Console*>(context)->keepalives_.push_back(std::move(payload));
                              }};
    return keys_.service.handle_request(qvd::ExecuteCtapCommand{std::move(console_request)}, sink);
  }

  // For requests that must be answered. A failure is recorded and null returned, so the missing
  // answer is never dereferenced; ASSERT_TRUE is no choice here, as it needs a function returning
  // void.
  Json answer(CtapCommandRequest console_request) {
    auto answered = run(std::move(console_request));
    EXPECT_TRUE(answered.ok()) << answered.error();
    return answered.ok() ? *answered : Json();
  }
};

TEST_F(Console, GetInfoShowsItsTraceStatusAndLabelledMembers) {
  keys_.plug(kPath);
  const Json got = answer(request("cbor", "04"));

  // The order of the answer's members counts as well: success comes first.
  EXPECT_EQ(got.begin().key(), "success");
  EXPECT_EQ(got["success"], true);
  // The command as sent: CTAPHID_CBOR, 0x10, with the high bit that marks an initialization
  // packet.
  EXPECT_EQ(got["cmdCode"], 0x90);
  EXPECT_EQ(got["statusCode"], 0);
  EXPECT_EQ(got["statusName"], "0x00 CTAP2_OK (成功)");
  EXPECT_TRUE(got["errorMessage"].is_null());
  EXPECT_TRUE(got["decodedCbor"]["01 (versions)"].is_array());
  EXPECT_EQ(got["decodedCbor"]["03 (aaguid)"].get<std::string>().size(), 32u);
  EXPECT_TRUE(got["decodedCbor"]["04 (options)"].is_object());

  // The reply of more than 57 bytes comes in several packets, logged in arrival order.
  const std::vector<std::string> types = packet_types(got);
  // Stops the test before the iterator arithmetic below could run past the end, and demands at
  // least one continuation packet after the four fixed ones.
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 4),
            (std::vector<std::string>{"init", "init_resp", "command_init", "response_init"}));
  for (std::size_t i = 4; i < types.size(); ++i) {
    EXPECT_EQ(types[i], "response_cont");
    // Sequence numbers start again at 0 after the reply's first packet, which is at index 3.
    EXPECT_EQ(got["packets"][i]["seq"], i - 4);
  }
  const Json& packets = got["packets"];
  // The channel request goes out on the broadcast channel and carries only its 8-byte nonce.
  EXPECT_EQ(packets[0]["cid"], "ffffffff");
  EXPECT_EQ(packets[0]["payloadLen"], 8);
  // CTAPHID sends the INIT reply on the broadcast channel too, but the trace files it under the
  // channel it grants.
  EXPECT_EQ(packets[1]["cid"], got["cid"]);
  EXPECT_EQ(packets[1]["direction"], "rx");
  EXPECT_EQ(packets[2]["cid"], got["cid"]);
  // 64 bytes, the packet without the report id that a HID write puts in front.
  EXPECT_EQ(packets[2]["rawHex"].get<std::string>().size(), 128u);
  // The first packet's payloadLen is the length it declares for the whole reply, not the 57 bytes
  // at most that it holds itself.
  EXPECT_EQ(packets[3]["payloadLen"], got["responseLen"]);
  EXPECT_EQ(got["responseHex"].get<std::string>().size(), 2 * got["responseLen"].get<std::size_t>());
  EXPECT_TRUE(keepalives_.empty());
}

struct FramingCase {
  std::size_t bytes;
  // Data bytes in each continuation packet, without the zeros that pad it.
  std::vector<std::uint64_t> continuation_sizes;
};

class ConsoleFraming : public Console, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(ConsoleFraming, CutsThePayloadAtThePacketBoundaries) {
  SoftKey& key = keys_.plug(kPath);
  const std::string payload = hex_of_length(GetParam().bytes);
  const Json got = answer(request("ping", payload));

  std::vector<std::uint64_t> sizes;
  for (const Json& packet : got["packets"]) {
    if (packet["packetType"] != "command_cont") continue;
    // Checked before the push, when the size still equals this packet's index.
    EXPECT_EQ(packet["seq"], sizes.size());
    sizes.push_back(packet["payloadLen"]);
  }
  EXPECT_EQ(sizes, GetParam().continuation_sizes);
  EXPECT_EQ(got["responseHex"], payload);  // the key echoes the ping
  // The key's side of the same check: it put the packets back together to the full length.
  EXPECT_EQ(key.messages().back().payload.size(), GetParam().bytes);
}

// The first packet holds 57 bytes and each further one 59. So 57 needs no continuation, 58 leaves
// 1 byte over, 116 = 57 + 59 fills one exactly, and 117 spills 1 byte into a second.
INSTANTIATE_TEST_SUITE_P(Sizes, ConsoleFraming,
                         ::testing::Values(FramingCase{57, {}}, FramingCase{58, {1}}, FramingCase{116, {59}},
                                           FramingCase{117, {59, 1}}));

TEST_F(Console, TakesTheLongestMessageAndRefusesOneByteMoreBeforeWritingAnything) {
  SoftKey& key = keys_.plug(kPath);
  // 7609 = 57 + 128 * 59, the first packet and all 128 sequence numbers.
  EXPECT_EQ(answer(request("ping", hex_of_length(7609)))["responseLen"], 7609);

  // Counted after the first request, whose messages the key has already stored.
  const std::size_t messages = key.messages().size();
  const auto refused = run(request("ping", hex_of_length(7610)));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "ペイロードが長すぎます (7610 バイト)。1 つの CTAPHID メッセージは最大 7609 バイトです。");
  EXPECT_EQ(key.messages().size(), messages);  // not even a channel allocation
}

// The key did reply, so the service call succeeds and the failure is told inside the answer. Only
// a request that ends without a reply makes the call itself fail.
TEST_F(Console, AnErrorPacketIsAnAnswerThatFailed) {
  keys_.plug(kPath).inject(ReplyFault::error_packet(0x06, softkey::kCmdCbor));
  const Json got = answer(request("cbor", "04"));
  EXPECT_EQ(got["success"], false);
  // Still the command that was sent, not the ERROR command that came back.
  EXPECT_EQ(got["cmdCode"], 0x90);
  EXPECT_EQ(got["statusCode"], 6);
  EXPECT_EQ(got["statusName"], "CTAPHID_ERR_BUSY (デバイスビジー)");
  EXPECT_EQ(got["errorMessage"], "CTAPHID通信エラー: 0x06 - CTAPHID_ERR_BUSY (デバイスビジー)");
  EXPECT_EQ(got["responseHex"], "06");
  EXPECT_EQ(got["responseLen"], 1);
  EXPECT_TRUE(got["decodedCbor"].is_null());
  EXPECT_EQ(packet_types(got).back(), "error");
}

TEST_F(Console, AStatusAloneIsNamedAndDecodesNothing) {
  keys_.plug(kPath);
  // getAssertion for a relying party the key holds nothing for.
  const std::string get_assertion = "02a2016b6578616d706c652e636f6d025820" + std::string(64, '0');
  const Json got = answer(request("cbor", get_assertion));
  EXPECT_EQ(got["success"], false);
  EXPECT_EQ(got["statusCode"], 0x2E);
  EXPECT_EQ(got["statusName"], "0x2E CTAP2_ERR_NO_CREDENTIALS (クレデンシャルなし)");
  // A CTAP status is its own error message; an ERROR packet's name gets a lead-in and the code in
  // front.
  EXPECT_EQ(got["errorMessage"], got["statusName"]);
  // The reply is the status byte alone, so there is no CBOR behind it to decode.
  EXPECT_EQ(got["responseHex"], "2e");
  EXPECT_TRUE(got["decodedCbor"].is_null());
}

TEST_F(Console, KeepalivesUntilTheTimeOutThenCancelSoALateTouchChangesNothing) {
  // The PIN is the witness: a reset that went through would erase it.
  SoftKey& key = keys_.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  // A raw authenticatorReset: the key waits for a touch, sending keep-alives.
  const auto answered = run(request("cbor", "07", 500));
  // 500 ms gives 500 / 100 = 5 reads on top of the ten basic ones, hence the 15 below.
  ASSERT_FALSE(answered.ok());
  EXPECT_EQ(answered.error(), kTimedOut);
  // One event per keep-alive read, and keep-alives did not extend the 15 reads.
  EXPECT_EQ(keepalives_.size(), 15u);
  for (const Json& event : keepalives_) EXPECT_EQ(event, (Json{{"status", 2}, {"message", kTouchPrompt}}));
  EXPECT_TRUE(received_cancel(key));
  // The touch comes after the cancel. The clock then moves on and due work is run, so a reset
  // still pending in the key would take place before the PIN is checked.
  key.touch();
  keys_.clock.advance(1s);
  key.run_due();
  EXPECT_TRUE(key.stored().pin.has_value());
}

TEST_F(Console, AReplyTheKeyStillSendsAfterTheCancelIsAnswered) {
  SoftKey& key = keys_.plug(kPath);
  // A ping is not something a key can cancel: its echo comes after the ten reads.
  key.delay_next_reply(1050ms, softkey::KeepaliveStatus::None, softkey::kCmdPing);
  // A time-out of 0 leaves ten reads of 100 ms. The echo at 1050 ms misses them but falls into the
  // second of reading that follows the cancel.
  const Json got = answer(request("ping", "0102", 0));
  EXPECT_EQ(got["responseHex"], "0102");
  const auto types = packet_types(got);
  // The trace keeps the true order, with the cancel written before the reply arrived.
  EXPECT_EQ(std::vector<std::string>(types.end() - 2, types.end()),
            (std::vector<std::string>{"cancel", "response_init"}));
}

TEST_F(Console, AReplyCutShortIsAnsweredAsFarAsItCameAndFollowedByCancel) {
  SoftKey& key = keys_.plug(kPath);
  // Only the reply's first packet gets through, which is why 57 bytes are collected below.
  key.inject(ReplyFault::truncated(1, softkey::kCmdCbor));
  const Json got = answer(request("cbor", "04", 0));
  // Success is judged by the status byte, and that came in the first packet. A caller learns of
  // the cut from the missing decodedCbor and the closing cancel.
  EXPECT_EQ(got["success"], true);
  EXPECT_EQ(got["responseLen"], 57);
  EXPECT_EQ(got["statusName"], "0x00 CTAP2_OK (成功)");
  EXPECT_TRUE(got["decodedCbor"].is_null());  // the map lacks its end
  EXPECT_EQ(packet_types(got).back(), "cancel");
  EXPECT_TRUE(received_cancel(key));
}

TEST_F(Console, OtherProgramsPacketsAndKeepalivesLeaveNoTrace) {
  SoftKey& key = keys_.plug(kPath);
  // The undisturbed exchange that the three disturbed ones are measured against.
  const Json clean = answer(request("cbor", "04"));
  // Two faults in one request: the first disturbs the channel allocation, the second the wait for
  // the reply on the new channel.
  key.inject(ReplyFault::other_nonce_init_replies(2));
  key.inject(ReplyFault::foreign_keepalives(3, softkey::kCmdCbor));
  const Json with_keepalives = answer(request("cbor", "04"));
  key.inject(ReplyFault::foreign_init_packets(2, softkey::kCmdCbor));
  const Json with_replies = answer(request("cbor", "04"));
  key.inject(ReplyFault::foreign_continuation_packets(2, softkey::kCmdCbor));
  const Json with_continuations = answer(request("cbor", "04"));

  for (const Json& disturbed : {with_keepalives, with_replies, with_continuations}) {
    EXPECT_EQ(disturbed["responseHex"], clean["responseHex"]);
    EXPECT_EQ(packet_types(disturbed), packet_types(clean));
    for (const Json& packet : disturbed["packets"]) {
      // The request for a channel is excepted because it is sent on the broadcast channel, before
      // there is one of our own.
      if (packet["packetType"] != "init") {
        EXPECT_EQ(packet["cid"], disturbed["cid"]);
      }
    }
  }
  // Keep-alives of another channel must not reach the user as events either.
  EXPECT_TRUE(keepalives_.empty());
}

TEST_F(Console, ReadsThatCarryTheReportIdAreTakenFromTheSecondByte) {
  KeyConfig config = KeyConfig::ctap21();
  config.reads_with_report_id = true;
  keys_.plug(kPath, config);
  const Json got = answer(request("cbor", "04"));
  EXPECT_EQ(got["statusName"], "0x00 CTAP2_OK (成功)");
  // 128 digits are 64 bytes, so the report id is gone from the trace as well as from the parsed
  // reply.
  EXPECT_EQ(got["packets"][1]["rawHex"].get<std::string>().size(), 128u);
}

struct PayloadCase {
  const char* typed;
  std::string failure;  // empty: sent
  // The bytes the key must receive; not looked at when failure is set.
  std::vector<std::uint8_t> sent;
};

class ConsolePayload : public Console, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(ConsolePayload, IsReadAsHexWithBlanksAndColonsIgnored) {
  SoftKey& key = keys_.plug(kPath);
  const auto answered = run(request("ping", GetParam().typed));
  // A refused text ends the test here, since there is no sent message to compare.
  if (!GetParam().failure.empty()) {
    ASSERT_FALSE(answered.ok());
    EXPECT_EQ(answered.error(), GetParam().failure);
    return;
  }
  ASSERT_TRUE(answered.ok()) << answered.error();
  EXPECT_EQ(key.messages().back().payload, GetParam().sent);
}

const std::string kHexLeadIn = "ペイロードの HEX デコードに失敗しました: ";

INSTANTIATE_TEST_SUITE_P(
    Texts, ConsolePayload,
    ::testing::Values(PayloadCase{"06:a2 01\n01\t02\u300001", "", {0x06, 0xA2, 0x01, 0x01, 0x02, 0x01}},
                      PayloadCase{"AbCd", "", {0xAB, 0xCD}}, PayloadCase{" \u00a0\u2028", "", {}},
                      PayloadCase{"0x04", kHexLeadIn + "InvalidHexCharacter { c: 'x', index: 1 }", {}},
                      PayloadCase{"123", kHexLeadIn + "OddLength", {}},
                      PayloadCase{"12z", kHexLeadIn + "OddLength", {}},
                      PayloadCase{"0g", kHexLeadIn + "InvalidHexCharacter { c: 'g', index: 1 }", {}},
                      PayloadCase{"00\x01\x02", kHexLeadIn + "InvalidHexCharacter { c: '\\x01', index: 2 }", {}},
                      PayloadCase{"ab\u00e9", kHexLeadIn + "InvalidHexCharacter { c: '\u00e9', index: 2 }", {}}));

struct CommandCase {
  const char* type;
  std::optional<std::uint8_t> code;
  // The command byte on the wire, with the high bit set.
  std::uint8_t sent;
};

class ConsoleCommand : public Console, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ConsoleCommand, SendsTheCommandByteOfItsType) {
  SoftKey& key = keys_.plug(kPath);
  CtapCommandRequest console_request = request(GetParam().type, "");
  console_request.cmd_code = GetParam().code;
  const Json got = answer(console_request);
  EXPECT_EQ(got["commandType"], GetParam().type);
  // Index 2 is the command's first packet, after the channel request and its reply.
  EXPECT_EQ(got["packets"][2]["cmd"], GetParam().sent);
  EXPECT_EQ(key.messages().back().command, GetParam().sent);
}

// Types are matched without regard to case, yet commandType returns them as typed. The code counts
// only for "raw": given with "cbor" it is ignored and 0x90 is sent. "raw" without a code and an
// unknown type are both sent as 0x90.
INSTANTIATE_TEST_SUITE_P(Types, ConsoleCommand,
                         ::testing::Values(CommandCase{"Ping", {}, 0x81}, CommandCase{"raw", {}, 0x90},
                                           CommandCase{"raw", 0x81, 0x81}, CommandCase{"cbor", 0x81, 0x90},
                                           CommandCase{"WINK", {}, 0x88}, CommandCase{"anything", {}, 0x90}));

TEST_F(Console, AWinkWithoutPayloadFinishesOnAnEmptyReply) {
  SoftKey& key = keys_.plug(kPath);
  const Json got = answer(request("wink", ""));
  // A declared length of zero completes the reply with its first packet; waiting for data would
  // run into the time-out.
  EXPECT_EQ(packet_types(got), (std::vector<std::string>{"init", "init_resp", "command_init", "response_init"}));
  EXPECT_EQ(got["packets"][2]["payloadLen"], 0);
  EXPECT_EQ(got["success"], true);
  EXPECT_EQ(got["cmdCode"], 0x88);
  EXPECT_EQ(got["responseLen"], 0);
  EXPECT_EQ(got["responseHex"], "");
  // A wink reply has no status byte, so both members are null rather than 0, which would read as
  // CTAP2_OK.
  EXPECT_TRUE(got["statusCode"].is_null());
  EXPECT_TRUE(got["statusName"].is_null());
  EXPECT_EQ(key.winks(), 1);
}

struct TimeoutCase {
  std::optional<std::uint64_t> timeout_ms;
  // Reads before the cancel; the ten after it are added in the test.
  int reads;
};

class ConsoleReads : public Console, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(ConsoleReads, ASilentKeyIsGivenItsReadsThenCancelledAndASecond) {
  SoftKey& key = keys_.plug(kPath);
  key.inject(ReplyFault::silence(softkey::kCmdPing));
  const auto before = keys_.clock.elapsed();
  const auto answered = run(request("ping", "01", GetParam().timeout_ms));
  ASSERT_FALSE(answered.ok());
  EXPECT_EQ(answered.error(), kTimedOut);
  // Each read without data takes 100 ms on the simulated clock, so the elapsed time counts the
  // reads exactly: for a time-out of 0 it is (10 + 10) * 100 ms = 2 s.
  EXPECT_EQ(keys_.clock.elapsed() - before, (GetParam().reads + 10) * 100ms);
  EXPECT_TRUE(received_cancel(key));
}

// The reads are the time-out divided by 100 and rounded down, plus ten: 99 gives 0 + 10, and
// 15000, also used when none is given, gives 150 + 10. The huge value stops at 1210, as 120000 ms
// would.
INSTANTIATE_TEST_SUITE_P(Limits, ConsoleReads,
                         ::testing::Values(TimeoutCase{0, 10}, TimeoutCase{{}, 160}, TimeoutCase{15000, 160},
                                           TimeoutCase{99, 10}, TimeoutCase{1'000'000'000, 1210}));

TEST_F(Console, WithoutAKeyNothingIsWritten) {
  const auto answered = run(request("cbor", "04"));
  ASSERT_FALSE(answered.ok());
  EXPECT_EQ(answered.error(), "FIDO セキュリティキーが接続されていません。");
}

TEST_F(Console, AnInitNoOneAnswersEndsTheRequest) {
  keys_.plug(kPath).inject(ReplyFault::silence(softkey::kCmdInit));
  const auto answered = run(request("cbor", "04"));
  ASSERT_FALSE(answered.ok());
  // Silence during the allocation has the same text as an INIT reply cut short, not the time-out
  // text used once a command was sent.
  EXPECT_EQ(answered.error(), "CTAPHID_INIT 応答パケットが短すぎます。");
}

TEST_F(Console, ReleasesTheKeyAndTheLock) {
  keys_.plug(kPath);
  ASSERT_TRUE(run(request("cbor", "04")).ok());
  EXPECT_EQ(keys_.hid.open_handles(kPath), 0);
  // try_lock succeeds only if the finished request has let go of the lock. It then holds the lock
  // itself, so the next line must release it before the fixture is destroyed.
  EXPECT_TRUE(keys_.service.state().device_lock.try_lock());
  keys_.service.state().device_lock.unlock();
}

}  // namespace
