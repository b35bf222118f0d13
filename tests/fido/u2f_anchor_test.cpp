// The ledger's U2F anchors on software keys: registration with the check-only search for a known
// handle, identification with and without a touch, and keys that take no U2F messages.

#include <gtest/gtest.h>

#include "ctap2/sha256.hpp"
#include "fido/messages.hpp"
#include "fido/relying_parties.hpp"
#include "service_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::ServiceOverSoftKeys;
using qvd::ByteString;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw9";
// CTAPHID_MSG is command 0x03; a packet that starts a message carries it with the top bit set, so
// 0x03 | 0x80 gives 0x83.
constexpr std::uint8_t kCtaphidMsg = 0x83;
constexpr std::uint8_t kAuthenticate = 0x02;
constexpr std::uint8_t kRegister = 0x01;
// Asks whether the key made a handle, without signing and without a touch.
constexpr std::uint8_t kCheckOnly = 0x07;
constexpr std::uint8_t kWithTouch = 0x03;
// To a check-only request this status means that the handle is known; to a request with touch it
// means that the touch is still awaited.
constexpr std::uint16_t kSwConditionsNotSatisfied = 0x6985;
constexpr std::uint16_t kSwWrongData = 0x6A80;
constexpr std::string_view kTouchTimeout = "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。";

// Only the two bytes the tests tell requests apart by. The defaulted comparison lets whole vectors
// of them be compared in one EXPECT_EQ.
struct Apdu {
  std::uint8_t ins = 0;
  std::uint8_t p1 = 0;
  bool operator==(const Apdu&) const = default;
};

// Reduces the key's message log to its U2F requests, in order of arrival. Messages under other
// CTAPHID commands are passed over, so a key that was merely opened gives an empty list.
std::vector<Apdu> apdus_received(const softkey::SoftKey& key) {
  std::vector<Apdu> apdus;
  for (const auto& message : key.messages()) {
    // Byte 0 of an APDU is the class; the instruction and P1 are bytes 1 and 2, so at least three
    // bytes are needed.
    if (message.command == kCtaphidMsg && message.payload.size() > 2) {
      apdus.push_back({message.payload[1], message.payload[2]});
    }
  }
  return apdus;
}

// The application parameter inside each authenticate APDU sent: after the 7-byte header and the
// 32-byte challenge.
std::vector<ByteString> authenticated_applications(const softkey::SoftKey& key) {
  std::vector<ByteString> applications;
  for (const auto& message : key.messages()) {
    if (message.command == kCtaphidMsg && message.payload[1] == kAuthenticate) {
      // Bytes 39 up to, but not including, 71: the 32 bytes of the application parameter.
      applications.emplace_back(message.payload.begin() + 7 + 32, message.payload.begin() + 7 + 64);
    }
  }
  return applications;
}

// An environment with one U2F key that has already registered an anchor. The registration leaves
// its own APDUs in the key's log, so tests that look at later traffic note apdus_so_far() first
// and skip that many.
struct U2fKeyWithAnchor {
  ServiceOverSoftKeys env;
  // Refers to the key held by env, so env has to stay declared above it: members are initialised
  // in declaration order.
  softkey::SoftKey& key = env.plug(kPath, KeyConfig::u2f_only());
  ByteString anchor;

  U2fKeyWithAnchor() {
    // Has to be arranged before the request runs, since a registration without a touch ends in the
    // touch timeout.
    key.touch_after(1s);
    auto registered = env.run(qvd::RegisterKeyAnchorU2f{});
    EXPECT_TRUE(registered.ok()) << registered.error();
    anchor = registered->get<ByteString>();
    EXPECT_FALSE(anchor.empty());
  }
  std::size_t apdus_so_far() const { return apdus_received(key).size(); }
};

// Stands for a handle from another key. Placed before the anchor in a list, it shows that the
// search goes on; placed after it, that the search stops.
const ByteString kForeignHandle(64, 0x5A);

TEST(RegisterKeyAnchorU2f, RegistersUnderTheLedgersApplicationParameter) {
  U2fKeyWithAnchor u2f;
  const std::string_view rp_id = qvd::fido::kLedgerAnchorRelyingParty.id;
  // U2F names a relying party by the SHA-256 of its id, so the expected 32 bytes are computed here
  // from the ledger's id.
  const auto application =
      qvd::ctap2::sha256(std::span(reinterpret_cast<const std::uint8_t*>(rp_id.data()), rp_id.size())).value();
  // Relies on the registration being the last message the key receives, with nothing sent after
  // it.
  const auto& registration = u2f.key.messages().back().payload;
  EXPECT_EQ(registration[1], kRegister);
  // After the 7-byte header and the challenge.
  EXPECT_TRUE(std::equal(application.begin(), application.end(), registration.begin() + 7 + 32));
}

TEST(RegisterKeyAnchorU2f, AKnownHandleIsAlreadyRegisteredAfterTheCheckOnlySearch) {
  U2fKeyWithAnchor u2f;
  const std::size_t before = u2f.apdus_so_far();
  auto answer = u2f.env.run(qvd::RegisterKeyAnchorU2f{.known_key_handles = {kForeignHandle, u2f.anchor, kForeignHandle}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。");
  const auto apdus = apdus_received(u2f.key);
  // Of the three handles only the first two are asked about: the foreign one is unknown, the
  // anchor matches, and the search ends there. No register APDU follows, which is why this test
  // arranges no further touch.
  EXPECT_EQ(std::vector<Apdu>(apdus.begin() + static_cast<std::ptrdiff_t>(before), apdus.end()),
            (std::vector<Apdu>{{kAuthenticate, kCheckOnly}, {kAuthenticate, kCheckOnly}}));
}

TEST(RegisterKeyAnchorU2f, UnknownHandlesLeadToANewRegistration) {
  U2fKeyWithAnchor u2f;
  u2f.key.touch_after(1s);
  auto answer = u2f.env.run(qvd::RegisterKeyAnchorU2f{.known_key_handles = {kForeignHandle}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  // A different handle shows that the key really registered again and the first anchor was not
  // handed back.
  EXPECT_NE(answer->get<ByteString>(), u2f.anchor);
}

TEST(IdentifyKeyU2f, ChecksInOrderAndConfirmsTheRecognisedHandleWithATouch) {
  U2fKeyWithAnchor u2f;
  const std::size_t before = u2f.apdus_so_far();
  u2f.key.touch_after(2s);
  auto answer = u2f.env.run(qvd::IdentifyKeyU2f{.key_handles = {kForeignHandle, u2f.anchor, kForeignHandle}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(u2f.anchor));
  const auto apdus = apdus_received(u2f.key);
  const std::vector<Apdu> sent(apdus.begin() + static_cast<std::ptrdiff_t>(before), apdus.end());
  // Two check-only requests and at least one with touch. The number of requests with touch is left
  // open, because that one is repeated while the touch is awaited.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], (Apdu{kAuthenticate, kCheckOnly}));
  EXPECT_EQ(sent[1], (Apdu{kAuthenticate, kCheckOnly}));
  for (std::size_t i = 2; i < sent.size(); ++i) EXPECT_EQ(sent[i], (Apdu{kAuthenticate, kWithTouch}));
  for (const ByteString& application : authenticated_applications(u2f.key)) {
    // The check-only and with-touch requests must name the same application, or the key would not
    // recognise its handle in one of them.
    EXPECT_EQ(application, authenticated_applications(u2f.key).front());
  }
}

TEST(IdentifyKeyU2f, WithoutATouchWithin30SecondsIsTheTouchTimeOut) {
  U2fKeyWithAnchor u2f;
  // Read after the fixture is built, so that the time its registration took does not count towards
  // the 30 seconds.
  const auto started = u2f.env.clock.elapsed();
  auto answer = u2f.env.run(qvd::IdentifyKeyU2f{.key_handles = {kForeignHandle, u2f.anchor}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kTouchTimeout);
  EXPECT_GE(u2f.env.clock.elapsed() - started, 30s);
}

TEST(IdentifyKeyU2f, ATouchTheKeyRefusesAnswersNullAndTriesNoLaterHandle) {
  U2fKeyWithAnchor u2f;
  const std::size_t before = u2f.apdus_so_far();
  // The key knows the first handle without a touch, then refuses to sign with it.
  u2f.key.answer_u2f(kAuthenticate, kSwConditionsNotSatisfied, 1);
  // The first scripted status, 0x6985, meets the check-only request and makes the foreign handle
  // look known; this one, 0x6A80, meets the request with touch. The real anchor comes second in
  // the list, yet the log must end after these two APDUs.
  u2f.key.answer_u2f(kAuthenticate, kSwWrongData, 1);
  auto answer = u2f.env.run(qvd::IdentifyKeyU2f{.key_handles = {kForeignHandle, u2f.anchor}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  // A refused handle counts as a key that was not identified: a successful answer holding null,
  // not an error.
  EXPECT_EQ(*answer, qvd::Json(nullptr));
  const auto apdus = apdus_received(u2f.key);
  EXPECT_EQ(std::vector<Apdu>(apdus.begin() + static_cast<std::ptrdiff_t>(before), apdus.end()),
            (std::vector<Apdu>{{kAuthenticate, kCheckOnly}, {kAuthenticate, kWithTouch}}));
}

TEST(RegisterKeyAnchorU2f, WithoutATouchWithin30SecondsIsTheTouchTimeOutAndTheKeyIsClosed) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::u2f_only());
  const auto started = env.clock.elapsed();
  // The foreign handle is not recognised, so the request goes on to register and waits there for a
  // touch that never comes.
  auto answer = env.run(qvd::RegisterKeyAnchorU2f{.known_key_handles = {kForeignHandle}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kTouchTimeout);
  EXPECT_GE(env.clock.elapsed() - started, 30s);
  EXPECT_EQ(env.hid.open_handles(kPath), 0);
}

TEST(IdentifyKeyU2f, AnswersNullWhenNoHandleIsRecognised) {
  // The empty list and the list without a match must be indistinguishable to the caller.
  for (const std::vector<ByteString>& handles : {std::vector<ByteString>{}, std::vector<ByteString>{kForeignHandle}}) {
    U2fKeyWithAnchor u2f;
    auto answer = u2f.env.run(qvd::IdentifyKeyU2f{.key_handles = handles});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, qvd::Json(nullptr));
  }
}

TEST(IdentifyKeyU2fSilent, AnswersTheRecognisedHandleWithoutATouch) {
  U2fKeyWithAnchor u2f;
  const std::size_t before = u2f.apdus_so_far();
  auto answer = u2f.env.run(qvd::IdentifyKeyU2fSilent{.key_handles = {kForeignHandle, u2f.anchor, kForeignHandle}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(u2f.anchor));
  // One check for the foreign handle and one for the anchor; a third would mean the search ran
  // past its match.
  EXPECT_EQ(u2f.apdus_so_far() - before, 2u);
}

TEST(IdentifyKeyU2fSilent, WithAnEmptyListOpensAndClosesTheKeyAndAnswersNull) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::u2f_only());
  auto answer = env.run(qvd::IdentifyKeyU2fSilent{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(nullptr));
  // Some message shows that the key was opened although there was nothing to ask it; the next
  // check shows that none of them was a U2F request.
  EXPECT_FALSE(key.messages().empty());
  EXPECT_TRUE(apdus_received(key).empty());
  EXPECT_EQ(env.hid.open_handles(kPath), 0);
}

TEST(U2fAnchors, AKeyWithoutU2fMessagesIsRefusedWithoutAnyApdu) {
  KeyConfig config = KeyConfig::ctap21();
  // This capability bit is the key's statement that it does not implement CTAPHID_MSG.
  config.capabilities |= softkey::kCapNmsg;
  const std::vector<qvd::ServiceRequest> requests = {qvd::RegisterKeyAnchorU2f{.known_key_handles = {kForeignHandle}},
                                                     qvd::IdentifyKeyU2f{.key_handles = {kForeignHandle}},
                                                     qvd::IdentifyKeyU2fSilent{.key_handles = {kForeignHandle}}};
  for (const qvd::ServiceRequest& request : requests) {
    // A fresh environment for each request, so that the empty log speaks for that request alone.
    ServiceOverSoftKeys env;
    auto& key = env.plug(kPath, config);
    auto answer = env.run(request);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "このキーは U2F (CTAPHID_MSG) に対応していません。");
    EXPECT_TRUE(apdus_received(key).empty());
  }
}

// Two handles each, so that a search continuing after a failed first check would show as a second
// APDU. The list copies kForeignHandle during static initialisation and must therefore stay below
// it in this source file.
const std::vector<qvd::ServiceRequest> kU2fAnchorRequests = {
    qvd::RegisterKeyAnchorU2f{.known_key_handles = {kForeignHandle, kForeignHandle}},
    qvd::IdentifyKeyU2f{.key_handles = {kForeignHandle, kForeignHandle}},
    qvd::IdentifyKeyU2fSilent{.key_handles = {kForeignHandle, kForeignHandle}}};

TEST(U2fAnchors, ATransportFailureInTheSearchEndsItWithItsText) {
  for (const qvd::ServiceRequest& request : kU2fAnchorRequests) {
    ServiceOverSoftKeys env;
    auto& key = env.plug(kPath, KeyConfig::u2f_only());
    // The fault answers the first CTAPHID_MSG, which is the check of the first handle; the
    // messages that open the key are left alone.
    key.inject(softkey::ReplyFault::error_packet(0x7F, kCtaphidMsg));
    auto answer = env.run(request);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "CTAPHID 通信エラー: 0x7f");
    EXPECT_EQ(apdus_received(key), (std::vector<Apdu>{{kAuthenticate, kCheckOnly}}));
    EXPECT_EQ(env.hid.open_handles(kPath), 0);
  }
}

TEST(U2fAnchors, WithoutAKeyAnswerTheOpeningsText) {
  for (const qvd::ServiceRequest& request : kU2fAnchorRequests) {
    ServiceOverSoftKeys env;
    auto answer = env.run(request);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), qvd::fido::kNoKeyConnected);
  }
}

}  // namespace
