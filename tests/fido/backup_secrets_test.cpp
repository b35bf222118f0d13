// Backup secrets on software keys: the tuple a derivation answers, the same output from a
// restore with the PIN in both requests or in neither, and the refusals: no hmac-secret, a PIN
// the key wants, another key or a reset one, a pending PIN change, an answer without output.

#include <gtest/gtest.h>

#include <functional>

#include "ctap2/client.hpp"
#include "ctap_log_reading.hpp"
#include "ctaphid/connection.hpp"
#include "fido/backup_secrets.hpp"
#include "fido/relying_parties.hpp"
#include "service_fixture.hpp"
#include "softkey/ctap_reply.hpp"

namespace {

using fido_test::ServiceOverSoftKeys;
using qvd::ByteString;
using qvd::SecretText;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw12";
// One text for both another key and a reset one: in either case the key does not hold the
// credential.
constexpr std::string_view kNoCredentials =
    "NO_CREDENTIALS: 暗号化に使用したセキュリティキーとは異なるキーが接続されているか、初期化されています。";

std::optional<SecretText> pin_of(bool with_pin) { return with_pin ? std::optional(SecretText("1234")) : std::nullopt; }

// What a derivation answers. A restore needs credential_id and salt from it; output is what the
// restore has to give again.
struct Derived {
  ByteString credential_id;
  std::array<std::uint8_t, 32> salt{};
  ByteString output;
  std::string product;
  std::string aaguid;
};

// The answer is an array read by position: credential id, salt, output, product name, AAGUID.
Derived read_tuple(const qvd::Json& tuple) {
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value. Reading goes on after a failure.
  EXPECT_EQ(tuple.size(), 5u);
  Derived derived{.credential_id = tuple[0].get<ByteString>(),
                  .output = tuple[2].get<ByteString>(),
                  .product = tuple[3].get<std::string>(),
                  .aaguid = tuple[4].get<std::string>()};
  const auto salt = tuple[1].get<ByteString>();
  EXPECT_EQ(salt.size(), 32u);
  // The size check above does not stop the function, so the copy is limited to 32 bytes. A shorter
  // salt leaves zeros at the end, a longer one is cut.
  std::copy_n(salt.begin(), std::min<std::size_t>(salt.size(), 32), derived.salt.begin());
  return derived;
}

// A derivation's two touches (the credential, then the assertion) given ahead.
Derived derive(ServiceOverSoftKeys& env, softkey::SoftKey& key, bool with_pin) {
  key.touch();
  key.touch();
  auto answer = env.run(qvd::DeriveHmacSecretForBackup{.pin = pin_of(with_pin)});
  EXPECT_TRUE(answer.ok()) << answer.error();
  // A failed derivation gives an empty tuple, so the caller runs on with the failure already
  // recorded.
  return answer.ok() ? read_tuple(*answer) : Derived{};
}

// A restore is a single assertion, so one touch is given ahead. The answer is returned unchecked,
// as some tests expect a refusal.
qvd::ServiceAnswer restore(ServiceOverSoftKeys& env, softkey::SoftKey& key, const Derived& derived, bool with_pin) {
  key.touch();
  return env.run(qvd::RecoverHmacSecretForRestore{
      .credential_id = derived.credential_id, .pin = pin_of(with_pin), .salt = derived.salt});
}

// with_pin says whether the requests carry the PIN, key_has_pin whether the key has one set. They
// differ in the row where a key with a PIN is asked without it.
struct KeyCase {
  const char* name;
  KeyConfig config;
  bool with_pin;
  bool key_has_pin;
};

class BackupSecret : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BackupSecret, IsReproducedByTheRestore) {
  const KeyCase& c = GetParam();
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, c.config);
  // Two derivations on one key: both the credential and the salt are made anew, so the outputs
  // differ as well.
  const Derived first = derive(env, key, c.with_pin);
  const Derived second = derive(env, key, c.with_pin);
  EXPECT_EQ(first.output.size(), 32u);
  EXPECT_NE(first.credential_id, second.credential_id);
  EXPECT_NE(first.salt, second.salt);
  EXPECT_NE(first.output, second.output);

  // Restored after both derivations were made, so the second must not spoil what the first one
  // needs.
  for (const Derived& derived : {first, second}) {
    auto restored = restore(env, key, derived, c.with_pin);
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(*restored, qvd::Json(derived.output));
  }
  // With the PIN in only one of the requests the key gives another output.
  if (c.key_has_pin) {
    auto other = restore(env, key, first, !c.with_pin);
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_NE(*other, qvd::Json(first.output));
  }
}

// Only the CTAP 2.1 key derives without its PIN. The 2.0 key with a PIN refuses to make a
// credential that way, as a test below shows, though it still answers a restore without it.
INSTANTIATE_TEST_SUITE_P(
    Keys, BackupSecret,
    ::testing::Values(KeyCase{"ctap20_with_pin", KeyConfig::ctap20().with_pin("1234"), true, true},
                      KeyCase{"ctap21_with_pin", KeyConfig::ctap21().with_pin("1234"), true, true},
                      KeyCase{"ctap21_without_pin", KeyConfig::ctap21().with_pin("1234"), false, true},
                      KeyCase{"ctap20_without_a_pin_set", KeyConfig::ctap20(), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackupSecret, NamesTheKeyAndItsAaguid) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, fido_test::named("Example Key", KeyConfig::ctap21()));
  const Derived derived = derive(env, key, false);
  EXPECT_EQ(derived.product, "Example Key");
  // Written as 32 lower-case hex digits without dashes.
  EXPECT_EQ(derived.aaguid, "5f3b7c1e21214d0a9b610c2e514e2121");

  ServiceOverSoftKeys unnamed;
  // With an empty product name the answer falls back to the vendor and product ids in lower-case
  // hex, so 0xABCD becomes abcd.
  KeyConfig config = fido_test::named("", KeyConfig::ctap21());
  config.vendor_id = 0x1234;
  config.product_id = 0xABCD;
  auto& other = unnamed.plug(kPath, config);
  EXPECT_EQ(derive(unnamed, other, false).product, "FIDO Security Key (1234:abcd)");
}

TEST(BackupSecret, AKeyWithoutHmacSecretIsRefusedBeforeAnyCredentialIsMade) {
  KeyConfig config = KeyConfig::ctap21();
  // Replaces the whole list of extensions in the key's getInfo, so hmac-secret is no longer among
  // them.
  std::get<softkey::InfoShape>(config.info).extensions = std::vector<std::string>{"credProtect"};
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, config);
  auto answer = env.run(qvd::DeriveHmacSecretForBackup{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "HMAC_SECRET_NOT_SUPPORTED: 接続されているセキュリティキーは hmac-secret（暗号鍵導出拡張）に対応していません。"
            "パスワードによる暗号化をご利用ください。");
  // getInfo alone: the lack is read from its list, and no makeCredential leaves a useless
  // credential or asks for a touch.
  EXPECT_EQ(fido_test::commands_received(key), (std::vector<std::uint8_t>{0x04}));
}

TEST(BackupSecret, WithoutThePinAKeyThatWantsItSaysSo) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap20().with_pin("1234"));
  // The touch is given, so a missing one can't be the cause of the failure.
  key.touch();
  auto answer = env.run(qvd::DeriveHmacSecretForBackup{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "PIN_REQUIRED: バックアップ用暗号鍵の作成には PIN の入力が必要です。");
}

// authenticatorReset sent the way any program would, within the key's window after power-up.
void reset_key(ServiceOverSoftKeys& env, softkey::SoftKey& replugged) {
  // A connection apart from the service's. It needs its own INIT first, to get the channel the
  // reset is sent on.
  qvd::ctaphid::Connection connection{.device = std::move(env.hid.open(kPath).value()), .clock = &env.clock};
  ASSERT_TRUE(qvd::ctaphid::ctaphid_init(connection).ok());
  // Given before the request, as authenticatorReset (0x07) wants the user's touch.
  replugged.touch();
  auto reply = qvd::ctap2::send_request(connection, std::vector<std::uint8_t>{0x07});
  ASSERT_TRUE(reply.ok()) << reply.error();
}

TEST(BackupSecret, AResetKeyOrAnotherKeyHasNoCredentials) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21());
  const Derived derived = derive(env, key, false);

  // Set up like the first key but with nothing registered on it, so the id from the derivation is
  // unknown there.
  ServiceOverSoftKeys elsewhere;
  auto& other = elsewhere.plug(kPath, KeyConfig::ctap21());
  auto on_other = restore(elsewhere, other, derived, false);
  ASSERT_FALSE(on_other.ok());
  EXPECT_EQ(on_other.error(), kNoCredentials);

  // Replugging counts as a new power-up, which a CTAP key wants shortly before it accepts a reset.
  // The steps after it use the reference returned here.
  auto& replugged = env.hid.replug(kPath);
  reset_key(env, replugged);
  auto after_reset = restore(env, replugged, derived, false);
  ASSERT_FALSE(after_reset.ok());
  EXPECT_EQ(after_reset.error(), kNoCredentials);
}

TEST(BackupSecret, APendingPinChangeStopsBothRequestsWithAPin) {
  KeyConfig config = KeyConfig::ctap21().with_pin("1234");
  // Reported in getInfo, so the service can learn of it before it sends the PIN.
  std::get<softkey::InfoShape>(config.info).force_pin_change = true;
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, config);
  const std::vector<qvd::ServiceRequest> requests = {
      qvd::DeriveHmacSecretForBackup{.pin = SecretText("1234")},
      qvd::RecoverHmacSecretForRestore{.credential_id = {0x01}, .pin = SecretText("1234")}};
  for (const qvd::ServiceRequest& request : requests) {
    auto answer = env.run(request);
    ASSERT_FALSE(answer.ok());
    // Only the start is compared: rfind from position 0 finds the prefix at 0 or not at all.
    EXPECT_EQ(answer.error().rfind("FORCE_PIN_CHANGE: ", 0), 0u) << answer.error();
  }
  // One getInfo for each request and no clientPIN after it: both stop before the PIN is used. That
  // the restore names an id the key does not hold makes no difference.
  EXPECT_EQ(fido_test::commands_received(key), (std::vector<std::uint8_t>{0x04, 0x04}));
}

// An assertion whose authenticator data carries no extension.
std::vector<std::uint8_t> assertion_without_output(std::span<const std::uint8_t>) {
  // The shortest authenticator data: 32 bytes of relying party hash, one byte of flags and a
  // counter of four, 37 together.
  std::vector<std::uint8_t> data(37, 0x00);
  // The flags byte, with user presence set and the extension data bit clear, which agrees with
  // nothing following the counter.
  data[32] = 0x01;
  return softkey::ok_reply(qvd::cbor::Value::map(
      {{qvd::cbor::Value::integer(2), qvd::cbor::Value::bytes(data)}, {qvd::cbor::Value::integer(3), qvd::cbor::Value::bytes({0x30})}}));
}

TEST(BackupSecret, AnAnswerWithoutAnOutputIsNoSecret) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21());
  const ByteString id = key.add_credential(std::string(qvd::fido::kBackupRelyingParty.id), -7, true);
  // The assertion succeeds but brings no hmac-secret output. The restore must report that and not
  // answer an empty secret.
  key.ctap().set(0x02, assertion_without_output);
  auto answer = env.run(qvd::RecoverHmacSecretForRestore{.credential_id = id});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "セキュリティキーから HMAC Secret を取得できませんでした。");
}

TEST(BackupSecret, RestoreFailuresAreAnsweredByTheirRules) {
  struct Case {
    std::uint8_t status;
    std::string text;
  };
  // 0x36 and 0x27 have texts of their own. 0x2F has none here and gets the general text with the
  // code and its name.
  const Case cases[] = {
      {0x36, "PIN_REQUIRED: 復号鍵の取得には PIN の入力が必要です。"},
      {0x27, "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。"},
      {0x2F, "復号鍵の導出に失敗しました: 0x2F CTAP2_ERR_USER_ACTION_TIMEOUT"},
  };
  for (const Case& c : cases) {
    ServiceOverSoftKeys env;
    // The handler copies the status, so it does not depend on the loop's reference to the case.
    env.plug(kPath, KeyConfig::ctap21()).ctap().set(0x02, [status = c.status](std::span<const std::uint8_t>) {
      return std::vector<std::uint8_t>{status};
    });
    auto answer = env.run(qvd::RecoverHmacSecretForRestore{.credential_id = {0x01}});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), c.text);
  }
}

// pin_sent is kept apart from pin because an empty PIN is present in the request and still must
// not reach the key.
struct PinCase {
  const char* name;
  std::optional<SecretText> pin;
  bool pin_sent;
};

using qvd::cbor::Value;

// The integer keys of a request in the order sent. Comparing the whole list catches a member too
// many as well as one missing.
std::vector<std::int64_t> members_of(const Value& request) {
  std::vector<std::int64_t> members;
  for (const auto& [member, value] : *request.as_map()) members.push_back(*member.as_int());
  return members;
}

// The backup credential: hmac-secret on, resident key off, empty user values filled in.
void expect_backup_credential(const Value& request, bool pin_sent) {
  // Member 5, the exclude list, is absent. With a PIN, members 8 and 9 add the authentication and
  // its protocol.
  std::vector<std::int64_t> members = {1, 2, 3, 4, 6, 7};
  if (pin_sent) members.insert(members.end(), {8, 9});
  EXPECT_EQ(members_of(request), members);
  EXPECT_EQ(*request.find(2), Value::map({{Value::text("id"), Value::text(std::string(qvd::fido::kBackupRelyingParty.id))},
                                          {Value::text("name"), Value::text("Zevrin Backup")}}));
  EXPECT_EQ(*request.find(3), Value::map({{Value::text("id"), Value::bytes({0x00})},
                                          {Value::text("name"), Value::text(" ")},
                                          {Value::text("displayName"), Value::text(" ")}}));
  EXPECT_EQ(*request.find(4), Value::array({Value::map({{Value::text("alg"), Value::integer(-7)},
                                                        {Value::text("type"), Value::text("public-key")}})}));
  EXPECT_EQ(*request.find(6), Value::map({{Value::text("hmac-secret"), Value::boolean(true)}}));
  EXPECT_EQ(*request.find(7), Value::map({{Value::text("rk"), Value::boolean(false)}}));
}

// The assertion asking for the output: that credential alone, no options (a touch, no "uv").
void expect_output_assertion(const Value& request, const ByteString& credential_id, bool pin_sent) {
  // getAssertion numbers its members differently: the relying party id is 1 and the PIN's two
  // members are 6 and 7, not 8 and 9. Member 5 would be the options, which are not sent.
  std::vector<std::int64_t> members = {1, 2, 3, 4};
  if (pin_sent) members.insert(members.end(), {6, 7});
  EXPECT_EQ(members_of(request), members);
  EXPECT_EQ(*request.find(1)->as_text(), qvd::fido::kBackupRelyingParty.id);
  EXPECT_EQ(*request.find(3), Value::array({Value::map({{Value::text("id"), Value::bytes(credential_id)},
                                                        {Value::text("type"), Value::text("public-key")}})}));
  // Only its presence is checked: the input holds a fresh key agreement and the encrypted salt, so
  // it has no fixed value to compare with.
  EXPECT_NE(request.find(4)->find("hmac-secret"), nullptr);
}

class BackupRequests : public ::testing::TestWithParam<PinCase> {};

// What the key receives in a derivation, each request on a connection of its own.
TEST_P(BackupRequests, AreThoseTheKeyReceives) {
  const PinCase& c = GetParam();
  ServiceOverSoftKeys env;
  // The key has a PIN in each row, so the rows without one show that the service does not ask for
  // it on a CTAP 2.1 key.
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  key.touch();
  key.touch();
  auto answer = env.run(qvd::DeriveHmacSecretForBackup{.pin = c.pin});
  ASSERT_TRUE(answer.ok()) << answer.error();

  std::vector<std::uint8_t> exchanges;
  for (const auto& request : key.ctap_log()) {
    if (request.command == 0x01) expect_backup_credential(*request.decoded(), c.pin_sent);
    // The first element of the answer is the new credential's id, so this ties the assertion to
    // the credential made just before it.
    if (request.command == 0x02) expect_output_assertion(*request.decoded(), (*answer)[0].get<ByteString>(), c.pin_sent);
    // getInfo and clientPIN are left out, as the number of PIN exchanges depends on the row.
    if (request.command == 0x01 || request.command == 0x02) exchanges.push_back(request.command);
  }
  EXPECT_EQ(exchanges, (std::vector<std::uint8_t>{0x01, 0x02}));

  std::size_t opens = 0;
  // A connection starts with an INIT message, so counting those counts the connections; the
  // comparison adds 1 or 0. The three are for getInfo, makeCredential and getAssertion. The number
  // is the same with a PIN, so its exchanges open no connection of their own.
  for (const auto& message : key.messages()) opens += message.command == softkey::kCmdInit;
  EXPECT_EQ(opens, 3u);
  EXPECT_EQ(env.hid.open_handles(kPath), 0);
}

INSTANTIATE_TEST_SUITE_P(Pins, BackupRequests,
                         ::testing::Values(PinCase{"with_a_pin", SecretText("1234"), true},
                                           PinCase{"without_a_pin", std::nullopt, false},
                                           PinCase{"with_an_empty_pin", SecretText(""), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key that answers one command of a derivation with `reply`.
struct DerivationFailureCase {
  const char* name;
  // The one command whose handler is replaced. The steps before it run on the soft key as usual,
  // so the failure arises at exactly that step.
  std::uint8_t command;
  std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)> reply;
  std::string text;
};

// A handler for a key that refuses: it ignores the request and answers the status byte with no
// map.
std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)> status_only(std::uint8_t status) {
  return [status](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{status}; };
}

class DerivationFailure : public ::testing::TestWithParam<DerivationFailureCase> {};

TEST_P(DerivationFailure, IsAnsweredForItsStep) {
  const DerivationFailureCase& c = GetParam();
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21());
  key.ctap().set(c.command, c.reply);
  // One touch is enough: it serves the credential in the rows where the assertion is replaced, and
  // the replaced handlers wait for none.
  key.touch();
  auto answer = env.run(qvd::DeriveHmacSecretForBackup{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), c.text);
  // A failure at any of the three steps must leave no handle open.
  EXPECT_EQ(env.hid.open_handles(kPath), 0);
}

// The rows follow the derivation: getInfo (0x04), makeCredential (0x01), getAssertion (0x02). The
// text before the code tells which step failed, so 0x2F reads differently for the credential and
// for the assertion. An assertion that succeeds without an output has its own text, with no code.
INSTANTIATE_TEST_SUITE_P(
    Steps, DerivationFailure,
    ::testing::Values(
        DerivationFailureCase{"info_unreadable", 0x04, status_only(0x01),
                              "セキュリティキーの情報取得に失敗しました: 0x01 CTAP1_ERR_INVALID_COMMAND"},
        DerivationFailureCase{"credential_denied", 0x01, status_only(0x27),
                              "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。"},
        DerivationFailureCase{"credential_refused_otherwise", 0x01, status_only(0x2F),
                              "バックアップ用暗号鍵の作成に失敗しました: response_status err = 0x2F "
                              "CTAP2_ERR_USER_ACTION_TIMEOUT"},
        DerivationFailureCase{"assertion_refused", 0x02, status_only(0x2F),
                              "HMAC Secret の導出に失敗しました: 0x2F CTAP2_ERR_USER_ACTION_TIMEOUT"},
        // The restore's rules are not the derivation's: no PIN_REQUIRED text for its assertion.
        DerivationFailureCase{"assertion_wants_a_pin", 0x02, status_only(0x36),
                              "HMAC Secret の導出に失敗しました: 0x36 CTAP2_ERR_PIN_REQUIRED"},
        DerivationFailureCase{"assertion_without_output", 0x02, assertion_without_output,
                              "セキュリティキーから HMAC Secret を取得できませんでした。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
