// Identifying a FIDO2 key among the ledger's anchor ids: the one getAssertion the user touches
// for, the batches a key with a short list limit needs, a key that leaves the credential out,
// the PIN and how failures are answered.

#include <gtest/gtest.h>

#include "ctap_log_reading.hpp"
#include "fido/relying_parties.hpp"
#include "held_credentials.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::HeldCredentials;
using fido_test::ids;
using fido_test::listing_at_most;
using fido_test::ServiceOverSoftKeys;
using qvd::ByteString;
using qvd::SecretText;
using qvd::cbor::Value;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw3";
// Tests either append the status text for an exact match or use rfind(kFailedLeadIn, 0), which
// matches only when the answer starts with it.
constexpr std::string_view kFailedLeadIn = "キー照合に失敗しました (キーをタッチしてください): ";

// One plugged key whose getAssertion is answered by HeldCredentials instead of the soft key
// itself. env must stay declared before key, because members are initialised in declaration order
// and key is the reference that env.plug returns.
struct IdentifyingKey {
  ServiceOverSoftKeys env;
  softkey::SoftKey& key;
  std::shared_ptr<HeldCredentials> credentials = std::make_shared<HeldCredentials>();

  explicit IdentifyingKey(KeyConfig config, std::vector<ByteString> held)
      : key(env.plug(kPath, config)) {
    credentials->held = std::move(held);
    // The scripted getAssertion takes its list limit from the same InfoShape the key is configured
    // with, so the two agree. std::get throws if config.info holds another alternative, so pass a
    // config that carries an InfoShape.
    credentials->max_count = std::get<softkey::InfoShape>(config.info).max_credential_count_in_list;
    // The handler holds its own shared_ptr rather than capturing this. The test reads the recorded
    // requests through credentials while the handler writes to the same object, whichever of the
    // two lives longer.
    auto credentials_ptr = credentials;
    key.ctap().set(0x02, [credentials_ptr](std::span<const std::uint8_t> parameters) {
      return credentials_ptr->get_assertion(parameters);
    });
  }
};

// Three ids fit a limit of eight, so no silent probes are needed: the whole list goes out once,
// and that request is the one waiting for the touch. The true beside the list marks it as such.
TEST(IdentifyKey, WithinTheKeysLimitsSendsOneRequestWithEveryId) {
  IdentifyingKey identifying(listing_at_most(8), {ids(3)[1]});
  auto answer = identifying.env.run(qvd::IdentifyKey{.credential_ids = ids(3)});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(ids(3)[1]));
  EXPECT_EQ(identifying.credentials->lists(), (std::vector<std::pair<std::vector<ByteString>, bool>>{{ids(3), true}}));
  const Value& request = identifying.credentials->requests.front();
  EXPECT_EQ(*request.find(1)->as_text(), qvd::fido::kLedgerAnchorRelyingParty.id);
  // Member 2 is the client data hash, a SHA-256 digest, hence 32 bytes.
  EXPECT_EQ(request.find(2)->as_bytes()->size(), 32u);
  // No extensions, no options (the key waits for a touch, no "uv"), no PIN.
  EXPECT_EQ(request.find(4), nullptr);
  EXPECT_EQ(request.find(5), nullptr);
  EXPECT_EQ(request.find(6), nullptr);
}

// Nine ids at two per list make five probes, four pairs and a single. The credential is the ninth
// id, so each probe has to be sent before it is found, and only then does a sixth request ask for
// the touch, with the found id alone.
TEST(IdentifyKey, FindsTheNinthOfNineOnAKeyThatTakesTwoPerList) {
  IdentifyingKey identifying(listing_at_most(2), {ids(9)[8]});
  auto answer = identifying.env.run(qvd::IdentifyKey{.credential_ids = ids(9)});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(ids(9)[8]));
  const auto all = ids(9);
  const std::vector<std::pair<std::vector<ByteString>, bool>> expected = {
      {{all[0], all[1]}, false}, {{all[2], all[3]}, false}, {{all[4], all[5]}, false},
      {{all[6], all[7]}, false}, {{all[8]}, false},         {{all[8]}, true}};
  EXPECT_EQ(identifying.credentials->lists(), expected);
  // Every probe has a challenge of its own.
  std::set<ByteString> challenges;
  // The set drops duplicates, so a client data hash used twice among the six requests would leave
  // it smaller than the request count.
  for (const Value& request : identifying.credentials->requests) challenges.insert(*request.find(2)->as_bytes());
  EXPECT_EQ(challenges.size(), identifying.credentials->requests.size());
}

// Five ids at two per list go out as 2 + 2 + 1, which is the three requests counted below. As no
// batch matches, no touch request follows, and the caller gets the same 0x2E text a single request
// would give.
TEST(IdentifyKey, InBatchesAKeyHoldingNoneAnswersAsForOneRequest) {
  IdentifyingKey identifying(listing_at_most(2), {});
  auto answer = identifying.env.run(qvd::IdentifyKey{.credential_ids = ids(5)});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), std::string(kFailedLeadIn) + "0x2E CTAP2_ERR_NO_CREDENTIALS");
  EXPECT_EQ(identifying.credentials->requests.size(), 3u);
}

// CTAP2 lets a key omit the credential from its reply when the allow list held exactly one id. The
// answer then has to be taken from the request, since the reply names no id.
TEST(IdentifyKey, AKeyThatLeavesTheCredentialOutIdentifiesTheOneIdSent) {
  IdentifyingKey identifying(listing_at_most(8), ids(1));
  identifying.credentials->leaves_single_credential_out = true;
  auto answer = identifying.env.run(qvd::IdentifyKey{.credential_ids = ids(1)});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(ids(1)[0]));
}

// Ids 0 and 1 fill the first batch and id 2 is alone in the second, so the omission can occur
// after batching too. The id must come from the batch that was sent, not from the start of the
// caller's list.
TEST(IdentifyKey, AKeyThatLeavesTheCredentialOutOfTheLastBatchIdentifiesItsId) {
  IdentifyingKey identifying(listing_at_most(2), {ids(3)[2]});
  identifying.credentials->leaves_single_credential_out = true;
  auto answer = identifying.env.run(qvd::IdentifyKey{.credential_ids = ids(3)});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(ids(3)[2]));
}

TEST(IdentifyKey, AnEmptyListIsRefusedWithoutOpeningTheKey) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath);
  auto answer = env.run(qvd::IdentifyKey{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "登録済みキーのリストが空です。");
  // No message at all reached the key, so the refusal comes before the channel is even set up.
  EXPECT_TRUE(key.messages().empty());
}

TEST(IdentifyKey, WithAPinAuthenticatesTheRequest) {
  IdentifyingKey identifying(listing_at_most(8), ids(2));
  auto answer = identifying.env.run(qvd::IdentifyKey{.credential_ids = ids(2), .pin = SecretText("1234")});
  ASSERT_TRUE(answer.ok()) << answer.error();
  // Subcommand 2 is getKeyAgreement and 9 is getPinUvAuthTokenUsingPinWithPermissions. The order
  // matters: the shared secret from the first encrypts the PIN hash sent in the second.
  EXPECT_EQ(fido_test::client_pin_subcommands(identifying.key), (std::vector<std::int64_t>{2, 9}));
  const Value& request = identifying.credentials->requests.front();
  // Member 6 is the authentication parameter made with the PIN token, and member 7 the number of
  // the PIN protocol it was made with, here 1.
  EXPECT_NE(request.find(6), nullptr);
  EXPECT_EQ(request.find(7)->as_int(), 1);
}

// The same pending PIN change gives two outcomes. A real PIN is stopped before any clientPIN or
// getAssertion request, while a PIN of two blanks gets past that check, reaches the clientPIN
// exchange and fails under the general lead-in.
TEST(IdentifyKey, APendingPinChangeStopsAPinButNotBlanks) {
  KeyConfig config = listing_at_most(8);
  std::get<softkey::InfoShape>(config.info).force_pin_change = true;
  {
    IdentifyingKey identifying(config, ids(1));
    auto answer = identifying.env.run(qvd::IdentifyKey{.credential_ids = ids(1), .pin = SecretText("1234")});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().rfind("FORCE_PIN_CHANGE: ", 0), 0u) << answer.error();
    EXPECT_TRUE(identifying.credentials->requests.empty());
    EXPECT_TRUE(fido_test::client_pin_subcommands(identifying.key).empty());
  }
  IdentifyingKey identifying(config, ids(1));
  auto answer = identifying.env.run(qvd::IdentifyKey{.credential_ids = ids(1), .pin = SecretText("  ")});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind(kFailedLeadIn, 0), 0u) << answer.error();
  EXPECT_FALSE(fido_test::client_pin_subcommands(identifying.key).empty());
}

// A status byte the key returns to getAssertion and the complete text the caller must get for it.
struct StatusCase {
  std::uint8_t status;
  std::string text;
};

TEST(IdentifyKey, AnswersTheKeysRefusalByItsRules) {
  // The first four statuses have texts of their own that replace the lead-in and the status
  // number. 0x2E stands for the general form, lead-in plus number and name.
  const StatusCase cases[] = {
      {0x3F, "UV_INVALID: 指紋の照合に失敗しました。登録済みの指でセンサーを約1秒間しっかりとタッチしてください。"},
      {0x3C, "UV_BLOCKED: 生体認証が一時的にロックされました。PINによる認証をお試しください。"},
      {0x36, "PIN_REQUIRED: キーの照合にはPINの入力が必要です。"},
      {0x27, "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。指紋の照合またはPINをご確認ください。"},
      {0x2E, std::string(kFailedLeadIn) + "0x2E CTAP2_ERR_NO_CREDENTIALS"},
  };
  for (const StatusCase& c : cases) {
    ServiceOverSoftKeys env;
    // status is copied into the handler, which therefore does not depend on the loop's reference
    // c.
    env.plug(kPath).ctap().set(0x02, [status = c.status](std::span<const std::uint8_t>) {
      return std::vector<std::uint8_t>{status};
    });
    auto answer = env.run(qvd::IdentifyKey{.credential_ids = ids(1)});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), c.text);
  }
}

// Four ids at two per list force probing, so 0x36 meets a silent probe rather than the touch
// request. A batch without a match leads on to the next, but this status ends the search and gets
// the same text as in the single-request case.
TEST(IdentifyKey, AProbeTheKeyRefusesEndsTheSearchWithItsAnswer) {
  ServiceOverSoftKeys env;
  env.plug(kPath, listing_at_most(2)).ctap().set(0x02, [](std::span<const std::uint8_t>) {
    return std::vector<std::uint8_t>{0x36};
  });
  auto answer = env.run(qvd::IdentifyKey{.credential_ids = ids(4)});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "PIN_REQUIRED: キーの照合にはPINの入力が必要です。");
}

}  // namespace
