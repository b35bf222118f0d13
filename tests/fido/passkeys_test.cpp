// Passkey counts, lists and deletion through credential management on software keys.

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include "ctap_log_reading.hpp"
#include "fido/coded_texts.hpp"
#include "fido/hex_text.hpp"
#include "log_capture.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::LogCapture;
using fido_test::ServiceOverSoftKeys;
using qvd::Json;
using qvd::SecretText;
using softkey::KeyConfig;
using softkey::ResidentCredential;

constexpr const char* kPath = "/dev/hidraw6";
constexpr const char* kPin = "1234";

// pin("") gives a PIN that is present but empty, which is not the same value as an absent
// OptionalPin(); the tests for missing PINs use both.
qvd::OptionalPin pin(const char* text = kPin) { return SecretText(text); }

// The one byte id sets apart the user id, display name and credential id. For id 1 the credential
// id is 0A FF 01, listed as "0aff01", and the user id C0 01, listed as "c001". The hex letters in
// them are what lets a test tell upper from lower case.
ResidentCredential passkey(std::string rp_id, std::uint8_t id, std::string user_name) {
  return ResidentCredential{.rp_id = std::move(rp_id),
                            .rp_name = "Name of " + std::to_string(id),
                            .user_id = {0xC0, id},
                            .user_name = std::move(user_name),
                            .user_display_name = "Display " + std::to_string(id),
                            .credential_id = {0x0A, 0xFF, id}};
}

// Works out the expected rpidHash from the relying party id itself, as CTAP defines it: the
// SHA-256 of the id's bytes, written here in hex.
std::string rp_id_hash_hex(std::string_view rp_id) {
  std::uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(rp_id.data()), rp_id.size(), digest);
  return qvd::fido::to_hex(std::span<const std::uint8_t>(digest, sizeof digest));
}

// Token requests: getPinToken (0x05) or getPinUvAuthTokenUsingPinWithPermissions (0x09).
int token_requests(const softkey::SoftKey& key) {
  int count = 0;
  // The comparison yields a bool, so each matching subcommand adds 1 and any other, such as the
  // key agreement, adds 0.
  for (const std::int64_t subcommand : fido_test::client_pin_subcommands(key)) count += subcommand == 0x05 || subcommand == 0x09;
  return count;
}

// Keeps the order of the list, so comparing the result also checks the order in which passkeys are
// given.
std::vector<std::string> credential_ids(const Json& list) {
  std::vector<std::string> ids;
  for (const Json& entry : list) ids.push_back(entry["credentialId"]);
  return ids;
}

TEST(ListPasskeys, GivesEveryPasskeyWithItsRelyingPartyAndUser) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  key.add_resident_credential(passkey("example.com", 1, "alice"));
  auto answer = env.run(qvd::ListPasskeys{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  const Json expected = Json::array({{{"credentialId", "0aff01"},
                                      {"rpId", "example.com"},
                                      {"rpName", "Name of 1"},
                                      {"userName", "alice"},
                                      {"userDisplayName", "Display 1"},
                                      {"userId", "c001"},
                                      {"rpidHash", rp_id_hash_hex("example.com")}}});
  EXPECT_EQ(*answer, expected);
  EXPECT_EQ(answer->dump(), expected.dump());  // members in their order
}

// Three relying parties hold four passkeys, and enumerating b.example fails. The answer still
// succeeds with the other three, grouped by relying party: a.example's 1 and 3 come before
// c.example's 4, although 2 was added between them.
TEST(ListPasskeys, LeavesOutAndLogsARelyingPartyThatFails) {
  // Declared before env so that it is destroyed after it and keeps catching lines while env is
  // torn down. Its constructor also clears lines left by an earlier test.
  LogCapture log;
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  key.add_resident_credential(passkey("a.example", 1, "ann"));
  key.add_resident_credential(passkey("b.example", 2, "bob"));
  key.add_resident_credential(passkey("a.example", 3, "amy"));
  key.add_resident_credential(passkey("c.example", 4, "cat"));
  key.fail_credential_enumeration("b.example", 0x2B);

  auto answer = env.run(qvd::ListPasskeys{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(credential_ids(*answer), (std::vector<std::string>{"0aff01", "0aff03", "0aff04"}));
  // One token for listing the relying parties and one for each of the three enumerations, the
  // failing one included: 1 + 3 = 4.
  EXPECT_EQ(token_requests(key), 4);
  // Exactly one line is expected. It gives the status but not which relying party failed.
  const std::vector<fido_test::LogLine> expected_log = {
      {qvd::LogLevel::Warn, "qvd_fido_core::fido::service",
       "Failed to enumerate credentials for an RP: 0x2B CTAP2_ERR_UNSUPPORTED_OPTION"}};
  EXPECT_EQ(log.taken(), expected_log);
}

// 0x2E means the relying party simply has nothing to list, so it is skipped like an empty one. Any
// other status, like 0x2B in the test above, is worth a warning.
TEST(ListPasskeys, LeavesOutWithoutLoggingARelyingPartyWithNoCredentials) {
  LogCapture log;
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  key.add_resident_credential(passkey("a.example", 1, "ann"));
  key.add_resident_credential(passkey("b.example", 2, "bob"));
  key.fail_credential_enumeration("a.example", 0x2E);
  auto answer = env.run(qvd::ListPasskeys{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(credential_ids(*answer), std::vector<std::string>{"0aff02"});
  EXPECT_TRUE(log.taken().empty());
}

// No passkeys is a success with an empty array, not a failure or null, so a caller can loop over
// the answer without a special case.
TEST(ListPasskeys, IsEmptyOnAKeyWithoutPasskeys) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  auto answer = env.run(qvd::ListPasskeys{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, Json::array());
}

TEST(ListPasskeys, MakesNamesTheKeyCutValidText) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  ResidentCredential cut = passkey("example.com", 1, "\xE3\x81\x82\xE3\x81");  // あ, then half of the next
  // 0xFF cannot occur anywhere in UTF-8, so this one byte turns into one U+FFFD, while the two
  // bytes left over in user_name turn into two.
  cut.rp_name = std::string("Shop \xFF");
  key.add_resident_credential(cut);
  auto answer = env.run(qvd::ListPasskeys{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  ASSERT_EQ(answer->size(), 1u);
  // Every byte of the cut sequence becomes U+FFFD.
  EXPECT_EQ((*answer)[0]["userName"], "\xE3\x81\x82\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ((*answer)[0]["rpName"], "Shop \xEF\xBF\xBD");
  // Serialising is where invalid UTF-8 would surface, so the repaired names have to get through it
  // as well.
  EXPECT_NO_THROW((void)answer->dump());
}

// The wrong PIN fails at the first step, before any relying party is known, so the whole request
// fails. That differs from a failure within one relying party, which only leaves that one out.
TEST(ListPasskeys, AWrongPinFailsTheRelyingPartyListing) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  key.add_resident_credential(passkey("example.com", 1, "alice"));
  auto answer = env.run(qvd::ListPasskeys{.pin = pin("9999")});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "RP 一覧の取得に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID");
}

// Which credential management command a key version must get, and by which clientPIN subcommand
// its token is requested. 0x0A is the command of CTAP 2.1 and 0x41 the earlier preview one; 0x09
// asks for a token with permissions, 0x05 for a plain one.
struct CommandCase {
  const char* name;
  KeyConfig config;
  std::uint8_t used;
  std::uint8_t unused;
  std::int64_t token_subcommand;
};

class CredentialManagementCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CredentialManagementCommand, FollowsTheKeysVersion) {
  ServiceOverSoftKeys env;
  // Both keys answer both commands, so only the choice decides which one is sent.
  auto& key = env.plug(kPath, GetParam().config.with_pin(kPin).with_credential_management({0x0A, 0x41}));
  key.add_resident_credential(passkey("example.com", 1, "alice"));
  auto answer = env.run(qvd::ListPasskeys{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->size(), 1u);
  const auto commands = fido_test::commands_received(key);
  // The used command must appear and the other must not appear even once. Checking only the first
  // would pass a service that tries both in turn.
  EXPECT_NE(std::find(commands.begin(), commands.end(), GetParam().used), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), GetParam().unused), commands.end());
  for (const std::int64_t subcommand : fido_test::client_pin_subcommands(key)) {
    // Key agreement requests also appear in this list and are the same for both versions, so they
    // are passed over.
    if (subcommand == 0x05 || subcommand == 0x09) {
      EXPECT_EQ(subcommand, GetParam().token_subcommand);
    }
  }
  // A token with permissions asks for credential management.
  for (const auto& request : key.ctap_log()) {
    // Member 2 of a clientPIN request is the subcommand and member 9 the permissions, where 0x04
    // is the credential management bit. For ctap21_pre no request matches, so this loop checks
    // nothing there.
    if (request.command == 0x06 && fido_test::request_member(request, 0x02) == 0x09) {
      EXPECT_EQ(fido_test::request_member(request, 0x09), 0x04);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, CredentialManagementCommand,
                         ::testing::Values(CommandCase{"ctap21", KeyConfig::ctap21(), 0x0A, 0x41, 0x09},
                                           CommandCase{"ctap21_pre", KeyConfig::ctap21_pre(), 0x41, 0x0A, 0x05}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetPasskeyMetadata, CountsStoredAndRemainingPasskeys) {
  ServiceOverSoftKeys env;
  KeyConfig config = KeyConfig::ctap21().with_pin(kPin);
  // With room for 10 and two stored below, 10 - 2 = 8 must be reported as remaining.
  config.discoverable_capacity = 10;
  auto& key = env.plug(kPath, config);
  key.add_resident_credential(passkey("a.example", 1, "ann"));
  key.add_resident_credential(passkey("b.example", 2, "bob"));
  auto answer = env.run(qvd::GetPasskeyMetadata{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->dump(),
            R"({"existingResidentCredentialsCount":2,"maxPossibleRemainingResidentCredentialsCount":8})");
}

// Every credential management request gets 0x2E, which is read as a key with nothing to count.
// Both numbers become 0, the remaining count too, as the key gave no figure for it.
TEST(GetPasskeyMetadata, CountsNothingWhenTheKeyAnswersNoCredentials) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  key.ctap().set(0x0A, [](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{0x2E}; });
  auto answer = env.run(qvd::GetPasskeyMetadata{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, Json({{"existingResidentCredentialsCount", 0}, {"maxPossibleRemainingResidentCredentialsCount", 0}}));
}

// The status is the one the listing reports for a wrong PIN, but the lead-in belongs to this
// request, so the two texts are not interchangeable.
TEST(GetPasskeyMetadata, AWrongPinIsTheKeysStatusBehindTheLeadIn) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  auto answer = env.run(qvd::GetPasskeyMetadata{.pin = pin("0000")});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "パスキー情報の取得に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID");
}

// The id is given as "0AFF01" while lists write "0aff01"; both decode to the same bytes. Both
// passkeys share a relying party, so only the credential id can decide which goes, and the one
// ending in 02 must remain.
TEST(DeletePasskey, RemovesThePasskeyNamedInEitherCase) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  key.add_resident_credential(passkey("a.example", 1, "ann"));
  key.add_resident_credential(passkey("a.example", 2, "amy"));
  auto answer = env.run(qvd::DeletePasskey{.credential_id = "0AFF01", .pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  // Success carries no data: the answer is JSON null, which is different from an answer that is
  // not ok.
  EXPECT_EQ(*answer, Json(nullptr));
  ASSERT_EQ(key.stored().credentials.size(), 1u);
  EXPECT_EQ(key.stored().credentials[0].credential_id, (std::vector<std::uint8_t>{0x0A, 0xFF, 0x02}));
}

TEST(DeletePasskey, AnUnknownIdIsAFailure) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
  key.add_resident_credential(passkey("a.example", 1, "ann"));
  auto answer = env.run(qvd::DeletePasskey{.credential_id = "0aff09", .pin = pin()});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "パスキーの削除に失敗しました: 0x2E CTAP2_ERR_NO_CREDENTIALS");
}

TEST(DeletePasskey, RefusesABadIdBeforeTheKeyIsOpened) {
  struct Case {
    std::string id;
    std::string text;
  };
  // "abc" has valid digits but an odd length. "zz" has an even length, so it gets as far as the
  // digit check, which names the first bad character and its position counted from 0.
  const Case cases[] = {
      {"abc", "無効なクレデンシャルIDです: Odd number of digits"},
      {"zz", "無効なクレデンシャルIDです: Invalid character 'z' at position 0"},
  };
  for (const Case& c : cases) {
    ServiceOverSoftKeys env;
    auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
    auto answer = env.run(qvd::DeletePasskey{.credential_id = c.id, .pin = pin()});
    ASSERT_FALSE(answer.ok()) << c.id;
    EXPECT_EQ(answer.error(), c.text);
    // An empty message log shows that the id is decoded before the key is opened, so a typing
    // mistake costs no PIN exchange.
    EXPECT_TRUE(key.messages().empty()) << c.id;
  }
}

// A passkey request built around a given PIN, with the text it must answer when the key has no PIN
// set. That text differs for each request, while the prompt to enter an existing PIN is shared.
struct RequestCase {
  const char* name;
  std::function<qvd::ServiceRequest(qvd::OptionalPin)> make;
  std::string_view needs_pin_set;
};

// The lambdas return different request types, which std::function converts to ServiceRequest. The
// id in deletePasskey has to be valid hex, or the request would be refused for its id before
// reaching the PIN checks these tests are about.
std::vector<RequestCase> passkey_requests() {
  return {
      {"getPasskeyMetadata", [](qvd::OptionalPin p) { return qvd::GetPasskeyMetadata{.pin = std::move(p)}; },
       "パスキーの確認を行うには、セキュリティキーの PIN 設定が必要です。"},
      {"listPasskeys", [](qvd::OptionalPin p) { return qvd::ListPasskeys{.pin = std::move(p)}; },
       "パスキーの確認・削除を行うには、セキュリティキーの PIN 設定が必要です。"},
      {"deletePasskey",
       [](qvd::OptionalPin p) { return qvd::DeletePasskey{.credential_id = "0aff01", .pin = std::move(p)}; },
       "パスキーの削除を行うには、セキュリティキーの PIN 設定が必要です。"},
  };
}

TEST(PasskeyRequests, WithoutAPinSayWhetherToEnterOrSetOne) {
  for (const RequestCase& request : passkey_requests()) {
    // An absent PIN and an empty one must be treated alike. Each is tried against a key that has a
    // PIN, which asks the user to enter it, and a key without one, which tells the user to set it.
    for (const qvd::OptionalPin& missing : {qvd::OptionalPin(), pin("")}) {
      ServiceOverSoftKeys with_pin;
      auto& pinned = with_pin.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
      auto enter = with_pin.run(request.make(missing));
      ASSERT_FALSE(enter.ok()) << request.name;
      EXPECT_EQ(enter.error(), "セキュリティキーの PIN を入力してください。") << request.name;
      // Although the key has a PIN, no clientPIN request is sent, so a missing PIN does not use up
      // one of the key's tries.
      EXPECT_TRUE(fido_test::client_pin_subcommands(pinned).empty()) << request.name;

      ServiceOverSoftKeys without_pin;
      without_pin.plug(kPath, KeyConfig::ctap21());
      auto set = without_pin.run(request.make(missing));
      ASSERT_FALSE(set.ok()) << request.name;
      EXPECT_EQ(set.error(), request.needs_pin_set) << request.name;
    }
  }
}

// Without a PIN the key's getInfo decides between the "enter" and "set" texts. When getInfo itself
// fails neither can be chosen, so the bare status is answered, with no lead-in from the request.
TEST(PasskeyRequests, WithoutAPinAnswerAGetInfoFailureAlone) {
  for (const RequestCase& request : passkey_requests()) {
    ServiceOverSoftKeys env;
    auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin(kPin));
    key.ctap().set(0x04, [](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{0x7F}; });
    auto answer = env.run(request.make(std::nullopt));
    ASSERT_FALSE(answer.ok()) << request.name;
    EXPECT_EQ(answer.error(), "0x7F CTAP1_ERR_OTHER") << request.name;
  }
}

TEST(PasskeyRequests, StopAtAPendingPinChange) {
  for (const RequestCase& request : passkey_requests()) {
    ServiceOverSoftKeys env;
    KeyConfig config = KeyConfig::ctap21().with_pin(kPin);
    std::get<softkey::InfoShape>(config.info).force_pin_change = true;
    auto& key = env.plug(kPath, config);
    auto answer = env.run(request.make(pin()));
    ASSERT_FALSE(answer.ok()) << request.name;
    EXPECT_EQ(answer.error(), qvd::fido::kForcePinChange) << request.name;
    // getInfo, 0x04, is the only command sent. The flag it reports stops the request before the
    // clientPIN exchange, even though the PIN given is the right one.
    EXPECT_EQ(fido_test::commands_received(key), std::vector<std::uint8_t>{0x04}) << request.name;
  }
}

}  // namespace
