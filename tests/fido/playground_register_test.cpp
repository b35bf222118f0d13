// playgroundRegister against the software key: what the key receives, the 27 members of the
// answer, the attestation as the key makes it, and the failures before and after the key is
// asked.

#include <gtest/gtest.h>

#include <algorithm>

#include "ctap_log_reading.hpp"
#include "fido/coded_texts.hpp"
#include "fido/relying_parties.hpp"
#include "playground_fixture.hpp"
#include "fido/hex_text.hpp"
#include "fido/selection.hpp"
#include "fido/make_credential.hpp"
#include "fido/playground_key.hpp"
#include "ctap2/sha256.hpp"

namespace {

using fido_test::PlaygroundKey;
using fido_test::registration;
using qvd::cbor::Value;
using softkey::KeyConfig;
namespace texts = qvd::fido;

constexpr std::uint8_t kMakeCredential = 0x01;

const softkey::CtapRequest* last_make_credential(const softkey::SoftKey& key) {
  const softkey::CtapRequest* found = nullptr;
  for (const auto& request : key.ctap_log()) {
    if (request.command == kMakeCredential) found = &request;
  }
  return found;
}

KeyConfig with_option(KeyConfig config, const std::string& name, bool value) {
  for (auto& [option, set] : *std::get<softkey::InfoShape>(config.info).options) {
    if (option == name) set = value;
  }
  return config;
}

TEST(PlaygroundRegister, SendsTheTrimmedNameTheAlgorithmsInOrderAndNoExtensions) {
  PlaygroundKey playground;
  auto request = registration("  alice \t", {"eddsa", "rsa", "es256", "es256"});
  request.user_verification = "Required";
  const qvd::Json answer = playground.registered(std::move(request));
  ASSERT_TRUE(answer.is_object());

  const Value sent = *last_make_credential(playground.key)->decoded();
  EXPECT_EQ(*sent.find(2)->find("id")->as_text(), texts::kPlaygroundRelyingParty.id);
  EXPECT_EQ(*sent.find(2)->find("name")->as_text(), "Zevrin Playground");
  EXPECT_EQ(*sent.find(3)->find("name")->as_text(), "alice");
  EXPECT_EQ(*sent.find(3)->find("displayName")->as_text(), "alice");
  EXPECT_EQ(sent.find(3)->find("id")->as_bytes()->size(), 16u);
  std::vector<std::int64_t> algorithms;
  for (const Value& parameter : *sent.find(4)->as_array()) algorithms.push_back(*parameter.find("alg")->as_int());
  EXPECT_EQ(algorithms, (std::vector<std::int64_t>{-8, -7, -7}));
  EXPECT_EQ(sent.find(5), nullptr);
  EXPECT_EQ(sent.find(6), nullptr);
  EXPECT_EQ(*sent.find(7), Value::map({{Value::text("rk"), Value::boolean(false)}}));

  // The first algorithm the key makes wins: EdDSA.
  EXPECT_EQ(answer["publicKeyType"], "EdDSA");
  EXPECT_EQ(answer["publicKeyAlg"], -8);
  EXPECT_EQ(answer["userName"], "alice");
  EXPECT_EQ(answer["userVerification"], "Required");
  EXPECT_EQ(answer["userVerificationSatisfied"], true);
  EXPECT_EQ(answer["userId"], qvd::fido::to_hex(*sent.find(3)->find("id")->as_bytes()));
}

TEST(PlaygroundRegister, AnswersTheMembersInTheirOrder) {
  PlaygroundKey playground;
  const qvd::Json answer = playground.registered(registration("bob"));
  std::vector<std::string> members;
  for (const auto& [name, value] : answer.items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{
                         "rpId", "credentialId", "userId", "userName", "residentKey", "userVerification",
                         "residentKeyRequirement", "attestation", "userVerificationSatisfied", "publicKeyAlg",
                         "publicKeyType", "publicKey", "publicKeyPem", "aaguid", "fmt", "attestationType",
                         "attestationAlg", "attestationVerified", "attestationSubject", "attestationCertCount", "flags",
                         "signCount", "rpIdHash", "authData", "challenge", "extensions", "elapsedMs"}));
  EXPECT_EQ(answer["rpId"], texts::kPlaygroundRelyingParty.id);
  EXPECT_EQ(answer["aaguid"], "5f3b7c1e21214d0a9b610c2e514e2121");
  EXPECT_EQ(answer["challenge"].get<std::string>().size(), 64u);
  EXPECT_EQ(answer["publicKey"].get<std::string>().size(), 130u);
  EXPECT_EQ(answer["flags"], (qvd::Json{{"userPresent", true}, {"userVerified", false},
                                        {"attestedCredentialData", true}, {"extensionData", false}}));
  const std::string auth_data = answer["authData"];
  EXPECT_EQ(auth_data.substr(0, 64), answer["rpIdHash"]);
}

TEST(PlaygroundRegister, AttestationAsTheKeyMakesIt) {
  struct Case {
    std::string name;
    KeyConfig::Attestation made;
    std::string asked;
    qvd::Json fmt, type, verified, cert_count;
    bool subject;
  };
  const std::vector<Case> cases = {
      {"packed with the test chain", KeyConfig::Attestation::Packed, "direct", "packed", "basic", true, 1, true},
      {"self", KeyConfig::Attestation::Self, "direct", "packed", "self", true, 0, false},
      {"none", KeyConfig::Attestation::None, "direct", "none", "none", nullptr, 0, false},
      {"packed, not asked for", KeyConfig::Attestation::Packed, "none", "none", "none", nullptr, 0, false},
      {"packed, Direct is not direct", KeyConfig::Attestation::Packed, "Direct", "none", "none", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    KeyConfig config = KeyConfig::ctap21();
    config.attestation = c.made;
    PlaygroundKey playground(config);
    auto request = registration("carol", {"eddsa", "es256"});
    request.attestation = c.asked;
    const qvd::Json answer = playground.registered(std::move(request));
    EXPECT_EQ(answer["fmt"], c.fmt) << c.name;
    EXPECT_EQ(answer["attestationType"], c.type) << c.name;
    EXPECT_EQ(answer["attestationVerified"], c.verified) << c.name;
    EXPECT_EQ(answer["attestationCertCount"], c.cert_count) << c.name;
    EXPECT_EQ(answer["attestationSubject"].is_string(), c.subject) << c.name;
    // The statement's alg is reported whether or not a check was asked for: packed signs with
    // the attestation key's ES256 or the credential's own EdDSA.
    const int expected_alg = c.made == KeyConfig::Attestation::None ? 0 : c.made == KeyConfig::Attestation::Self ? -8 : -7;
    EXPECT_EQ(answer["attestationAlg"], expected_alg) << c.name;
  }
}

TEST(PlaygroundRegister, ChecksItsInputsBeforeOpeningTheKey) {
  struct Case {
    std::string name;
    qvd::PlaygroundRegisterRequest request;
    std::string text;
  };
  auto bad_exclude = registration("dave");
  bad_exclude.exclude_credentials = {"00ff", "abc"};
  auto not_hex = registration("dave");
  not_hex.exclude_credentials = {"zz"};
  const std::vector<Case> cases = {
      {"blank user name", registration(" \u3000 "), "ユーザー名を入力してください。"},
      {"algorithms in upper case", registration("dave", {"ES256"}), "公開鍵アルゴリズムを 1 つ以上選択してください。"},
      {"no algorithm", registration("dave", {}), "公開鍵アルゴリズムを 1 つ以上選択してください。"},
      {"odd-length exclude id", bad_exclude, "クレデンシャル ID の形式が正しくありません。"},
      {"exclude id not hexadecimal", not_hex, "クレデンシャル ID の形式が正しくありません。"},
  };
  for (const Case& c : cases) {
    PlaygroundKey playground;
    auto answer = playground.env.run(qvd::PlaygroundRegister{.request = c.request});
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error(), c.text) << c.name;
    EXPECT_TRUE(playground.key.ctap_log().empty()) << c.name;
  }
}

TEST(PlaygroundRegister, TheSameUserNameTwiceIsExcluded) {
  PlaygroundKey playground;
  const qvd::Json first = playground.registered(registration("erin"));
  auto again = registration("erin");
  again.exclude_credentials = {qvd::fido::to_hex(std::vector<std::uint8_t>{0x01}), first["credentialId"]};
  auto answer = playground.touched(qvd::PlaygroundRegister{.request = again});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), texts::kPlaygroundExcluded);
}

TEST(PlaygroundRegister, AWrongPinIsSentOnceAndCostsOneRetry) {
  PlaygroundKey playground(KeyConfig::ctap21().with_pin("1234"));
  auto request = registration("frank");
  request.pin = qvd::SecretText(" 9999 ");
  auto answer = playground.touched(qvd::PlaygroundRegister{.request = request});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), texts::kPinInvalid);
  EXPECT_EQ(playground.key.stored().pin_retries, 7);
  const auto subcommands = fido_test::client_pin_subcommands(playground.key);
  EXPECT_EQ(std::count(subcommands.begin(), subcommands.end(), 0x05), 1);
  EXPECT_EQ(last_make_credential(playground.key), nullptr);
}

TEST(PlaygroundRegister, ByPinBuiltInOrTouchAlone) {
  struct Case {
    std::string name;
    KeyConfig config;
    std::string user_verification;
    std::optional<std::string> pin;
    bool pin_token, uv_option;
  };
  KeyConfig built_in = with_option(KeyConfig::ctap21(), "uv", true);
  std::get<softkey::InfoShape>(built_in.info).options->push_back({"uv", true});
  const std::vector<Case> cases = {
      {"PIN, discouraged", KeyConfig::ctap21().with_pin("1234"), "discouraged", "1234", true, false},
      {"PIN of blanks, discouraged", KeyConfig::ctap21().with_pin("1234"), "discouraged", "  ", false, false},
      {"PIN on a key without one", KeyConfig::ctap21(), "preferred", "1234", false, false},
      {"built-in", built_in, "required", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    PlaygroundKey playground(c.config);
    auto request = registration("grace");
    request.user_verification = c.user_verification;
    if (c.pin) request.pin = qvd::SecretText(*c.pin);
    const qvd::Json answer = playground.registered(std::move(request));
    const Value sent = *last_make_credential(playground.key)->decoded();
    EXPECT_EQ(sent.find(8) != nullptr, c.pin_token) << c.name;
    EXPECT_EQ(sent.find(7)->find("uv") != nullptr, c.uv_option) << c.name;
    EXPECT_EQ(answer["flags"]["userVerified"], c.pin_token || c.uv_option) << c.name;
  }
}

TEST(PlaygroundRegister, ResidentKeyByRequirementAndTheKeysRk) {
  struct Case {
    std::string resident_key;
    bool key_rk;
    std::optional<bool> sent;
  };
  const std::vector<Case> cases = {
      {"discouraged", true, false}, {"preferred", true, true}, {"preferred", false, false},
      {"required", true, true},     {"required", false, std::nullopt},
  };
  for (const Case& c : cases) {
    PlaygroundKey playground(with_option(KeyConfig::ctap21(), "rk", c.key_rk));
    auto request = registration("heidi");
    request.resident_key = c.resident_key;
    auto answer = playground.touched(qvd::PlaygroundRegister{.request = request});
    if (!c.sent) {
      ASSERT_FALSE(answer.ok()) << c.resident_key;
      EXPECT_EQ(answer.error(), texts::kRkUnsupported);
      EXPECT_EQ(last_make_credential(playground.key), nullptr);
      continue;
    }
    ASSERT_TRUE(answer.ok()) << c.resident_key << ": " << answer.error();
    EXPECT_EQ((*answer)["residentKey"], *c.sent) << c.resident_key;
    EXPECT_EQ((*answer)["residentKeyRequirement"], c.resident_key);
  }
}

// "required" is satisfied only by the UV flag of the key's answer; a key that took the PIN but
// leaves the flag clear still gives its credential, marked unsatisfied.
TEST(PlaygroundRegister, RequiredIsSatisfiedOnlyByTheUvFlag) {
  struct Case {
    std::string user_verification;
    bool flag_clear;
    bool satisfied;
  };
  const std::vector<Case> cases = {{"required", false, true},
                                   {"required", true, false},
                                   {"preferred", true, true},
                                   {"discouraged", true, true}};
  for (const Case& c : cases) {
    KeyConfig config = KeyConfig::ctap21().with_pin("1234");
    config.leaves_uv_flag_clear = c.flag_clear;
    PlaygroundKey playground(config);
    auto request = registration("ivan");
    request.user_verification = c.user_verification;
    request.pin = qvd::SecretText("1234");
    const qvd::Json registered = playground.registered(request);
    EXPECT_EQ(registered["flags"]["userVerified"], !c.flag_clear) << c.user_verification;
    EXPECT_EQ(registered["userVerificationSatisfied"], c.satisfied) << c.user_verification << " " << c.flag_clear;
  }
}

// `count` credential ids in hex, none of them the key's.
std::vector<std::string> foreign_ids(int count) {
  std::vector<std::string> ids;
  for (int i = 1; i <= count; ++i) ids.push_back(qvd::fido::to_hex(std::vector<std::uint8_t>(48, static_cast<std::uint8_t>(i))));
  return ids;
}

struct SentRegistration {
  std::vector<std::uint8_t> commands;              // every CTAP2 command the key received
  std::vector<std::size_t> exclude_list_lengths;   // of each makeCredential
  std::vector<qvd::ByteString> client_data_hashes;  // of each makeCredential
};

SentRegistration sent_registration(const softkey::SoftKey& key) {
  SentRegistration sent;
  for (const auto& request : key.ctap_log()) {
    sent.commands.push_back(request.command);
    if (request.command != kMakeCredential) continue;
    const Value decoded = *request.decoded();
    sent.exclude_list_lengths.push_back(decoded.find(5) ? decoded.find(5)->as_array()->size() : 0);
    sent.client_data_hashes.push_back(*decoded.find(1)->as_bytes());
  }
  return sent;
}

qvd::ByteString sha256_of_hex(const std::string& hex) {
  const auto digest = qvd::ctap2::sha256(*qvd::fido::from_hex(hex)).value();
  return qvd::ByteString(digest.begin(), digest.end());
}

// The soft key takes 8 ids in a list and refuses more. Nine excluded ids: the key refuses the
// list, the probes find none of them, and the registration goes again with the first eight,
// carrying the challenge the answer shows; its attestation verifies against that challenge.
TEST(PlaygroundRegister, AListTheKeyRefusesKeepsTheShownChallenge) {
  PlaygroundKey playground;
  auto request = registration("frank");
  request.exclude_credentials = foreign_ids(9);
  const qvd::Json answer = playground.registered(std::move(request));
  ASSERT_TRUE(answer.is_object());
  EXPECT_EQ(answer["attestationType"], "basic");
  EXPECT_EQ(answer["attestationVerified"], true);

  const SentRegistration sent = sent_registration(playground.key);
  EXPECT_EQ(sent.exclude_list_lengths, (std::vector<std::size_t>{9, 8}));
  const qvd::ByteString shown = sha256_of_hex(answer["challenge"]);
  EXPECT_EQ(sent.client_data_hashes, (std::vector<qvd::ByteString>{shown, shown}));
  const auto first = std::find(sent.commands.begin(), sent.commands.end(), kMakeCredential);
  EXPECT_EQ(std::vector<std::uint8_t>(first, sent.commands.end()),
            (std::vector<std::uint8_t>{kMakeCredential, 0x04, 0x02, 0x02, kMakeCredential}));
}

// Within the key's limits the registration is the same exchange as with no exclude list at all.
TEST(PlaygroundRegister, AListWithinTheKeysLimitsAddsNoRequest) {
  PlaygroundKey without_list;
  without_list.registered(registration("grace"));
  PlaygroundKey eight;
  auto request = registration("grace");
  request.exclude_credentials = foreign_ids(8);
  const qvd::Json answer = eight.registered(std::move(request));
  EXPECT_EQ(answer["attestationVerified"], true);
  EXPECT_EQ(sent_registration(eight.key).commands, sent_registration(without_list.key).commands);
  EXPECT_EQ(sent_registration(eight.key).exclude_list_lengths, (std::vector<std::size_t>{8}));
}

// Between the options probe and makeCredential other requests may move the selection: the
// registration's makeCredential opens only the key the probe found.
TEST(PlaygroundRegister, MakesTheCredentialOnlyOnTheKeyItsProbeFound) {
  PlaygroundKey playground;
  auto probed = qvd::fido::probe_playground_key(playground.env.service);
  ASSERT_TRUE(probed.ok()) << probed.error();
  EXPECT_EQ(probed->device_id, fido_test::kPlaygroundKeyPath);
  playground.env.plug("/dev/hidraw9", fido_test::named("Other key"));
  ASSERT_TRUE(qvd::fido::select_device(playground.env.service, "/dev/hidraw9").ok());
  const qvd::ctap2::MakeCredentialParams params{.rp_id = std::string(texts::kPlaygroundRelyingParty.id)};
  auto moved = qvd::fido::make_credential(playground.env.service, params, probed->device_id);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error(), texts::kSelectedDeviceGone);
  ASSERT_TRUE(qvd::fido::select_device(playground.env.service, fido_test::kPlaygroundKeyPath).ok());
  playground.key.touch();
  EXPECT_TRUE(qvd::fido::make_credential(playground.env.service, params, probed->device_id).ok());
}

}  // namespace
