// Whole health checks on software keys: the full run with PIN, passkey storage and fingerprints,
// the ledger found by the page's record id or silently among more anchors than a list takes, and
// the runs that end early (no PIN, a wrong PIN, a U2F-only key, another key selected meanwhile).

#include <gtest/gtest.h>

#include <openssl/rand.h>

#include "fido/hex_text.hpp"
#include "fido/held_credentials.hpp"
#include "health_run.hpp"

namespace {

using namespace health_test;
using qvd::HealthCheckLedgerEntry;
using qvd::RunHealthCheck;
using qvd::SecretText;
using softkey::KeyConfig;

// Taken from the program's own constant, so the anchors made here and the requests searched for
// below use the same rp id.
const std::string kLedgerRp(qvd::fido::kLedgerAnchorRelyingParty.id);

// Has a PIN and a fingerprint sensor but no enrolled fingerprint; a test that needs one adds it.
KeyConfig full_key() { return KeyConfig::ctap21().with_pin(kPin).with_bio_enrollment({0x09}); }

// The hex text of 64 random bytes, 128 characters: well formed as a credential id, but not made by
// the key under test, so that key will not recognise it.
std::string foreign_anchor() {
  std::vector<std::uint8_t> id(64);
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_EQ(RAND_bytes(id.data(), static_cast<int>(id.size())), 1);
  return qvd::fido::to_hex(id);
}

// The name is built from the id, so "rec-2" is shown as "Key rec-2" in the item's detail. The
// parameters are not in the order of the entry's members: aaguid comes before protocol here, so
// that tests can set the model and leave the protocol at its default.
HealthCheckLedgerEntry record(const std::string& id, std::string credential_id, std::string aaguid = "",
                              std::string protocol = "ctap2") {
  return {id, std::move(credential_id), std::move(protocol), "Key " + id, std::move(aaguid)};
}

// Makes a real credential on the key under the ledger's rp id and returns its id as hex, the form
// a ledger record holds. It does not count among the key's stored credentials, which the full run
// below relies on when it expects that list to be empty.
std::string anchor_on(softkey::SoftKey& key) { return qvd::fido::to_hex(key.add_credential(kLedgerRp)); }

TEST(HealthCheckRun, AFullRunWithPinPasskeysAndFingerprints) {
  HealthRun health;
  auto& key = health.env.plug(kPath, full_key());
  key.add_fingerprint({{0x01, 0x02}, "Thumb"});
  const std::string anchor = anchor_on(key);
  // One touch for the registration and one for the assertion, 1 and 2 seconds from now on the fake
  // clock. They are planned before the run because the call below returns only when the run is
  // over.
  touch_in(key, health.env, {1, 2});

  // The PIN has a blank on either side. It is still accepted, and pinLength below reports 6
  // characters rather than 8, so the blanks are removed before both uses. The U2F record comes
  // first and must not be taken for this key.
  auto answer = health.run(RunHealthCheck{
      .ledger = {record("u2f-1", "abcd", "", "u2f"), record("rec-1", anchor)}, .pin = SecretText(" 482915 ")});

  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(health.steps,
            (std::vector<std::string>{"reading", "waitingForRegisterTouch", "waitingForAuthTouch", "verifying"}));
  // The short minimum PIN length is only a recommendation and the metadata item is skipped, which
  // is why the overall rating below is still ok.
  EXPECT_EQ(codes(*answer),
            (std::vector<std::string>{"pinOk", "pinLengthOk", "pinQualityOk", "minPinLengthShort", "fingerprintOk",
                                      "passkeyOk", "liveOk", "mdsNotAvailable", "ledgerRegistered"}));
  EXPECT_EQ(item(*answer, "ledgerStatus")->at("recordId"), "rec-1");
  EXPECT_EQ(item(*answer, "pinLength")->at("value"), 6);
  EXPECT_EQ(item(*answer, "fingerprint")->at("value"), 1);
  EXPECT_EQ(answer->at("overall"), "ok");
  EXPECT_EQ(answer->at("aaguid"), "5f3b7c1e-2121-4d0a-9b61-0c2e514e2121");
  EXPECT_TRUE(answer->at("checkedAt").get<std::string>().ends_with("+00:00"));
  // Nothing was stored on the key, and the PIN was right.
  EXPECT_TRUE(key.stored().credentials.empty());
  EXPECT_EQ(key.stored().pin_retries, 8);
}

TEST(HealthCheckRun, TheRecordThePageKnowsIsTakenWithoutAskingTheKey) {
  HealthRun health;
  auto& key = health.env.plug(kPath, KeyConfig::ctap21());
  touch_in(key, health.env, {1, 2});
  // Both anchors are random, so asking the key could not find either record. Naming the second one
  // shows that the page's id decides, not the first place in the list.
  auto answer = health.run(RunHealthCheck{.ledger = {record("rec-1", foreign_anchor()), record("rec-2", foreign_anchor())},
                                          .registered_record_id = "rec-2"});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(item(*answer, "ledgerStatus")->at("code"), "ledgerRegistered");
  EXPECT_EQ(item(*answer, "ledgerStatus")->at("detail"), "Key rec-2");
  // The live test sends getAssertion requests too, so the check is for the ledger's rp id and not
  // for an empty list.
  for (const std::string& rp : rp_ids_of(key, 0x02)) EXPECT_NE(rp, kLedgerRp);
}

TEST(HealthCheckRun, AnAnchorIsFoundSilentlyAmongMoreThanTheKeyTakesInOneList) {
  HealthRun health;
  // The key takes at most 2 credential ids in one list, while the ledger below holds 6 records, so
  // the search needs several requests.
  auto& key = health.env.plug(kPath, fido_test::listing_at_most(2, KeyConfig::ctap21()));
  std::vector<HealthCheckLedgerEntry> ledger;
  for (int i = 0; i < 5; ++i) ledger.push_back(record("rec-" + std::to_string(i), foreign_anchor()));
  // Added last, so a search that stopped after the first list would miss it.
  ledger.push_back(record("mine", anchor_on(key)));
  touch_in(key, health.env, {1, 2});

  auto answer = health.run(RunHealthCheck{.ledger = ledger});

  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(item(*answer, "ledgerStatus")->at("recordId"), "mine");
  for (const auto& request : key.ctap_log()) {
    // The command is tested first because member 1 is the rp id text only in a getAssertion
    // request; in other commands it can be something else.
    if (request.command != 0x02 || *request.decoded()->find(1)->as_text() != kLedgerRp) continue;
    // Member 3 is the allow list, which must respect the key's limit of 2.
    EXPECT_LE(request.decoded()->find(3)->as_array()->size(), 2u);
    // Member 5 holds the options. With "up" false the key answers without a touch, so the search
    // does not use up the two touches meant for the live test.
    EXPECT_EQ(request.decoded()->find(5)->find("up")->as_bool(), false);
  }
}

TEST(HealthCheckRun, RecordsOfTheSameModelThatAreNotThisKeyAreCounted) {
  HealthRun health;
  auto& key = health.env.plug(kPath, KeyConfig::ctap21());
  touch_in(key, health.env, {1, 2});
  // Record a has the key's AAGUID in capitals and record b has it without hyphens; both count,
  // which gives 2. The credential id of b is not hex, yet it neither ends the run nor keeps b from
  // counting. Record c is another model.
  auto answer = health.run(RunHealthCheck{.ledger = {record("a", foreign_anchor(), "5F3B7C1E-2121-4D0A-9B61-0C2E514E2121"),
                                                     record("b", "not hex", "5f3b7c1e21214d0a9b610c2e514e2121"),
                                                     record("c", foreign_anchor(), "00000000-0000-0000-0000-000000000000")}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(item(*answer, "ledgerStatus")->at("code"), "ledgerSameModelUnverified");
  EXPECT_EQ(item(*answer, "ledgerStatus")->at("value"), 2);
}

TEST(HealthCheckRun, AWrongPinEndsTheRunAtItsFirstUseAndCostsOneRetry) {
  HealthRun health;
  auto& key = health.env.plug(kPath, full_key());
  auto answer = health.run(RunHealthCheck{.pin = SecretText("111111")});
  ASSERT_FALSE(answer.ok());
  // 0x31 is the CTAP status for an invalid PIN.
  EXPECT_NE(answer.error().find("0x31"), std::string::npos) << answer.error();
  // From 8 to 7: the run must not try the wrong PIN a second time, as each try brings the key
  // closer to being blocked.
  EXPECT_EQ(key.stored().pin_retries, 7);
  EXPECT_TRUE(rp_ids_of(key, 0x01).empty());
  EXPECT_EQ(health.steps, std::vector<std::string>{"reading"});
}

struct EarlyEndCase {
  const char* name;
  KeyConfig config;
  // nullopt sends a request without a PIN, which is a different case from a PIN made of blanks.
  std::optional<std::string> pin;
  // The whole error text, compared exactly, including the code before the colon.
  std::string expected;
};

class HealthCheckEndsEarly : public testing::TestWithParam<EarlyEndCase> {};

TEST_P(HealthCheckEndsEarly, WithItsTextAndNothingSent) {
  HealthRun health;
  auto& key = health.env.plug(kPath, GetParam().config);
  RunHealthCheck request;
  if (GetParam().pin) request.pin = SecretText(*GetParam().pin);
  auto answer = health.run(std::move(request));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), GetParam().expected);
  EXPECT_TRUE(rp_ids_of(key, 0x01).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HealthCheckEndsEarly,
    testing::Values(EarlyEndCase{"no_pin_given", KeyConfig::ctap21().with_pin(kPin), std::nullopt,
                                 "PIN_REQUIRED: 健康診断の実行には PIN の入力が必要です。"},
                    EarlyEndCase{"a_pin_of_blanks", KeyConfig::ctap21().with_pin(kPin), " \u3000 ",
                                 "PIN_REQUIRED: 健康診断の実行には PIN の入力が必要です。"},
                    EarlyEndCase{"u2f_only_key", KeyConfig::u2f_only(), std::nullopt,
                                 "U2F_UNSUPPORTED: U2F 専用キーでは健康診断を利用できません。"}),
    [](const testing::TestParamInfo<EarlyEndCase>& info) { return std::string(info.param.name); });

TEST(HealthCheckRun, AKeyWithoutPinRunsWithoutOne) {
  HealthRun health;
  auto& key = health.env.plug(kPath, KeyConfig::ctap21());
  touch_in(key, health.env, {1, 2});
  auto answer = health.run(RunHealthCheck{.pin = SecretText("ignored")});
  ASSERT_TRUE(answer.ok()) << answer.error();
  // Without a PIN on the key there are no items for PIN length and quality, and without a sensor
  // none for fingerprints. The passkey item stays but is skipped. The missing PIN is what raises
  // the overall rating to action.
  EXPECT_EQ(codes(*answer), (std::vector<std::string>{"pinNotSet", "minPinLengthShort", "passkeyNeedsPin", "liveOk",
                                                      "mdsNotAvailable", "ledgerEmpty"}));
  EXPECT_EQ(answer->at("overall"), "action");
}

TEST(HealthCheckRun, AnotherKeySelectedBetweenStepsEndsTheRun) {
  HealthRun health;
  auto& first = health.env.plug(kPath, KeyConfig::ctap21());
  auto& second = health.env.plug("/dev/hidraw5", KeyConfig::ctap21());
  health.env.service.state().selected_device_id = kPath;
  // The callback runs while the step is being reported, before the run goes on, so the selection
  // changes after the reading and before the registration request is sent.
  health.on_step = [&](const std::string& step) {
    if (step == "waitingForRegisterTouch") health.env.service.state().selected_device_id = "/dev/hidraw5";
  };
  auto answer = health.run(RunHealthCheck{});
  // The message is evaluated only when the check fails, that is when the answer is ok, so dumping
  // its value there is valid.
  ASSERT_FALSE(answer.ok()) << answer->dump() << " " << testing::PrintToString(health.steps);
  EXPECT_TRUE(answer.error().starts_with("SELECTED_DEVICE_GONE:")) << answer.error();
  // Neither key may get a registration request: not the first, which is no longer selected, nor
  // the second, on which the run did not begin.
  EXPECT_TRUE(rp_ids_of(first, 0x01).empty());
  EXPECT_TRUE(rp_ids_of(second, 0x01).empty());
}

}  // namespace
