// playgroundAuthenticate and playgroundPinRequirement against the software key: credentials
// registered in the playground authenticate with their signatures checked, discoverable
// credentials come back together, and a missing passkey is told apart from a missing credential.

#include <gtest/gtest.h>

#include "ctap_log_reading.hpp"
#include "fido/coded_texts.hpp"
#include "playground_fixture.hpp"
#include "softkey/credential_host.hpp"

namespace {

using fido_test::authentication;
using fido_test::known;
using fido_test::PlaygroundKey;
using fido_test::registration;
using softkey::KeyConfig;
namespace texts = qvd::fido;

// Requiring a resident key makes the software key store the credential itself, so a later
// authentication with an empty allow list can find it. Two algorithms are offered, EdDSA ahead of
// ES256.
qvd::PlaygroundRegisterRequest discoverable(std::string user_name) {
  auto request = registration(std::move(user_name), {"eddsa", "es256"});
  request.resident_key = "required";
  return request;
}

// A known credential with another credential's key.
qvd::PlaygroundKnownCredential swapped(const qvd::Json& registered, const qvd::Json& other) {
  // The credential ID stays that of the first registration while the key and its algorithm come
  // from the second. The lookup by ID therefore succeeds and the signature check fails, which
  // gives false rather than null.
  auto entry = known(registered);
  entry.public_key = other["publicKey"];
  entry.public_key_alg = other["publicKeyAlg"];
  return entry;
}

// signatureVerified has three outcomes: true when the known key matches the signature, false when
// it does not, and null when no usable key is known for the credential. Each row leads to one of
// them, and both algorithms must agree on all rows.
TEST(PlaygroundAuthenticate, SignatureCheckedWithTheSessionsKey) {
  for (const std::string algorithm : {"es256", "eddsa"}) {
    PlaygroundKey playground;
    const qvd::Json registered = playground.registered(registration("alice", {algorithm}));
    // The second credential uses the same algorithm as the first, so its key can be decoded in the
    // swapped row and only the signature itself fails to match.
    const qvd::Json other = playground.registered(registration("bob", {algorithm}));
    const std::string id = registered["credentialId"];
    struct Case {
      std::string name;
      std::vector<qvd::PlaygroundKnownCredential> known_credentials;
      // A Json rather than a bool, because a check that could not be made is expected as null.
      qvd::Json verified;
    };
    // Credential IDs must match whatever the case of their hexadecimal digits. The cast to
    // unsigned char is needed because std::toupper is undefined for negative values.
    auto upper_case = known(registered);
    std::transform(upper_case.credential_id.begin(), upper_case.credential_id.end(), upper_case.credential_id.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    // Algorithm 0 fits neither key type, so the key cannot be used at all. The expected answer is
    // null, not false: a key that cannot be read says nothing about the signature.
    auto unknown_alg = known(registered);
    unknown_alg.public_key_alg = 0;
    auto not_hex = known(registered);
    not_hex.public_key = "xyz";
    // Entries with another ID are skipped, as the first row shows, and the first entry with the
    // right ID decides. In the third row the correct key follows the swapped one and must not
    // rescue the result.
    const std::vector<Case> cases = {
        {"its own key", {known(other), known(registered)}, true},
        {"its id in upper case", {upper_case}, true},
        {"the first of two entries: a swapped key", {swapped(registered, other), known(registered)}, false},
        {"no known credential", {known(other)}, nullptr},
        {"an algorithm of another type", {unknown_alg}, nullptr},
        {"a key that is not hexadecimal", {not_hex}, nullptr},
    };
    for (const Case& c : cases) {
      auto answer = playground.touched(qvd::PlaygroundAuthenticate{.request = authentication({id}, c.known_credentials)});
      ASSERT_TRUE(answer.ok()) << algorithm << ", " << c.name << ": " << answer.error();
      // This has to stop the test on a mismatch, because the next line indexes the first
      // assertion.
      ASSERT_EQ((*answer)["assertions"].size(), 1u);
      const qvd::Json& assertion = (*answer)["assertions"][0];
      EXPECT_EQ(assertion["signatureVerified"], c.verified) << algorithm << ", " << c.name;
      EXPECT_EQ(assertion["credentialId"], id);
      EXPECT_EQ(assertion["rpIdHashMatches"], true);
      EXPECT_EQ((*answer)["discoverable"], false);
    }
  }
}

// The expected names are not in alphabetical order, so this also requires a Json type that keeps
// insertion order; one that sorts its keys would fail here.
TEST(PlaygroundAuthenticate, AnswersTheMembersInTheirOrder) {
  PlaygroundKey playground;
  const qvd::Json registered = playground.registered(registration("carol"));
  auto answer = playground.touched(
      qvd::PlaygroundAuthenticate{.request = authentication({registered["credentialId"]}, {known(registered)})});
  ASSERT_TRUE(answer.ok()) << answer.error();
  std::vector<std::string> members;
  for (const auto& [name, value] : answer->items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{"rpId", "challenge", "discoverable", "userVerification", "assertions",
                                               "elapsedMs"}));
  members.clear();
  for (const auto& [name, value] : (*answer)["assertions"][0].items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{"credentialId", "userId", "userName", "userDisplayName",
                                               "userVerificationSatisfied", "flags", "signCount", "signature",
                                               "signatureVerified", "rpIdHashMatches", "authData", "extensions"}));
  // Each operation must create its own challenge. Reusing the one from the registration would
  // defeat its purpose of making every signature fresh.
  EXPECT_NE((*answer)["challenge"], registered["challenge"]);
}

// With an empty allow list the key has to find the credentials itself, and all three must come
// back from one request. IDs are collected in sets, so the order in which the key returns them
// does not matter.
TEST(PlaygroundAuthenticate, ThreeDiscoverableCredentialsGiveThreeAssertions) {
  PlaygroundKey playground;
  std::vector<qvd::PlaygroundKnownCredential> session;
  std::set<std::string> ids;
  for (const char* name : {"dave", "erin", "frank"}) {
    const qvd::Json registered = playground.registered(discoverable(name));
    session.push_back(known(registered));
    ids.insert(registered["credentialId"]);
  }
  auto answer = playground.touched(qvd::PlaygroundAuthenticate{.request = authentication({}, session)});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["discoverable"], true);
  ASSERT_EQ((*answer)["assertions"].size(), 3u);
  std::set<std::string> answered;
  for (const qvd::Json& assertion : (*answer)["assertions"]) {
    answered.insert(assertion["credentialId"]);
    // The session holds three different keys, so a true here means that each assertion was paired
    // with the key of its own credential.
    EXPECT_EQ(assertion["signatureVerified"], true);
    EXPECT_EQ(assertion["userId"].get<std::string>().size(), 32u);
  }
  EXPECT_EQ(answered, ids);
}

// Grace's credential is not discoverable, so the key holds a credential and still has no passkey
// to offer. The failure is worded by what was asked: an empty allow list gives the passkey text,
// while a listed ID gives the key's status.
TEST(PlaygroundAuthenticate, AKeyWithoutAPasskeyAndAKeyWithoutTheCredential) {
  PlaygroundKey playground;
  playground.registered(registration("grace"));
  auto passkey = playground.touched(qvd::PlaygroundAuthenticate{.request = authentication({}, {})});
  ASSERT_FALSE(passkey.ok());
  EXPECT_EQ(passkey.error(), texts::kPlaygroundNoPasskey);
  // The ID is well-formed hexadecimal, so it passes the format check and the refusal really comes
  // from the key.
  auto listed = playground.touched(qvd::PlaygroundAuthenticate{.request = authentication({"0011223344"}, {})});
  ASSERT_FALSE(listed.ok());
  EXPECT_NE(listed.error().find("0x2E"), std::string::npos) << listed.error();
  EXPECT_NE(listed.error().find("CTAP2_ERR_NO_CREDENTIALS"), std::string::npos) << listed.error();
}

// A wrong PIN must not be tried again on its own, because each try uses up one of the key's
// retries.
TEST(PlaygroundAuthenticate, AWrongPinIsSentOnceAndCostsOneRetry) {
  PlaygroundKey playground(KeyConfig::ctap21().with_pin("1234"));
  auto request = authentication({}, {});
  request.pin = qvd::SecretText("4321");
  auto answer = playground.touched(qvd::PlaygroundAuthenticate{.request = request});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), texts::kPinInvalid);
  // One attempt takes the counter from 8 to 7; a hidden second try would leave 6.
  EXPECT_EQ(playground.key.stored().pin_retries, 7);
  const auto subcommands = fido_test::client_pin_subcommands(playground.key);
  // 0x09 and 0x05 are the two clientPIN subcommands that obtain a token with the PIN, with and
  // without permissions. Their sum must be 1, so falling back from one to the other after a
  // refusal would be caught as well.
  EXPECT_EQ(std::count(subcommands.begin(), subcommands.end(), 0x09) + std::count(subcommands.begin(), subcommands.end(), 0x05), 1);
  const auto commands = fido_test::commands_received(playground.key);
  // 0x02 is authenticatorGetAssertion. Without a token the operation ends before it, so the user
  // is not asked for a touch in vain.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x02), 0);
}

// The first ID has an odd number of digits and the second has an even number but a character that
// is not hexadecimal, so length and alphabet are both checked. The log must be empty to the end:
// not even getInfo may be sent for a malformed list.
TEST(PlaygroundAuthenticate, ChecksTheAllowListBeforeOpeningTheKey) {
  PlaygroundKey playground;
  for (const char* id : {"abc", "0g"}) {
    auto answer = playground.env.run(qvd::PlaygroundAuthenticate{.request = authentication({id}, {})});
    ASSERT_FALSE(answer.ok()) << id;
    EXPECT_EQ(answer.error(), "クレデンシャル ID の形式が正しくありません。");
  }
  EXPECT_TRUE(playground.key.ctap_log().empty());
}

// A PIN that is given is used even when the word is "discouraged", so the flag is set in the first
// two rows. In the third row no PIN is given and the flag stays clear, yet the requirement counts
// as satisfied because "discouraged" asks for nothing.
TEST(PlaygroundAuthenticate, PinAnswersWithTheUvFlagAndRequiredFollowsIt) {
  PlaygroundKey playground(KeyConfig::ctap21().with_pin("1234"));
  // The key has a PIN, and creating a discoverable credential on it needs that PIN, so the
  // registration has to carry one too.
  auto registering = discoverable("heidi");
  registering.pin = qvd::SecretText("1234");
  const qvd::Json registered = playground.registered(registering);
  for (const auto& [user_verification, pin, satisfied, verified] :
       std::vector<std::tuple<std::string, std::optional<std::string>, bool, bool>>{
           {"discouraged", "1234", true, true}, {"required", "1234", true, true}, {"discouraged", std::nullopt, true, false}}) {
    auto request = authentication({}, {known(registered)});
    request.user_verification = user_verification;
    if (pin) request.pin = qvd::SecretText(*pin);
    auto answer = playground.touched(qvd::PlaygroundAuthenticate{.request = request});
    ASSERT_TRUE(answer.ok()) << user_verification << ": " << answer.error();
    const qvd::Json& assertion = (*answer)["assertions"][0];
    EXPECT_EQ(assertion["flags"]["userVerified"], verified) << user_verification;
    EXPECT_EQ(assertion["userVerificationSatisfied"], satisfied) << user_verification;
    EXPECT_EQ((*answer)["userVerification"], user_verification);
  }
}

// Whether the requirement is met is judged from the flag the key returns and not from the fact
// that a PIN was accepted. The answer still succeeds and the signature still verifies; only
// userVerificationSatisfied tells the caller about the gap.
TEST(PlaygroundAuthenticate, RequiredWithoutTheUvFlagIsUnsatisfied) {
  KeyConfig config = KeyConfig::ctap21().with_pin("1234");
  config.leaves_uv_flag_clear = true;
  PlaygroundKey playground(config);
  auto registering = registration("ivan");
  registering.pin = qvd::SecretText("1234");
  const qvd::Json registered = playground.registered(registering);
  auto request = authentication({registered["credentialId"]}, {known(registered)});
  request.user_verification = "required";
  request.pin = qvd::SecretText("1234");
  auto answer = playground.touched(qvd::PlaygroundAuthenticate{.request = request});
  ASSERT_TRUE(answer.ok()) << answer.error();
  const qvd::Json& assertion = (*answer)["assertions"][0];
  EXPECT_EQ(assertion["flags"]["userVerified"], false);
  EXPECT_EQ(assertion["userVerificationSatisfied"], false);
  EXPECT_EQ(assertion["signatureVerified"], true);
}

TEST(PlaygroundPinRequirement, ReadsTheKeysOptions) {
  struct Case {
    std::string name;
    KeyConfig config;
    qvd::PlaygroundPinCheckRequest request;
    bool needed;
  };
  // The request fields are the operation, the user-verification word and the resident-key word, in
  // that order. The last two rows differ only in the resident-key word: wanting a discoverable
  // credential on a key that can store one is enough to need the PIN.
  const std::vector<Case> cases = {
      {"no PIN set", KeyConfig::ctap21(), {"authenticate", "required", std::nullopt}, false},
      {"PIN, authenticate", KeyConfig::ctap21().with_pin("1234"), {"authenticate", "preferred", std::nullopt}, true},
      {"PIN, register waived", KeyConfig::ctap21().with_pin("1234"), {"register", "discouraged", "discouraged"}, false},
      {"PIN, register discoverable", KeyConfig::ctap21().with_pin("1234"), {"register", "discouraged", "preferred"}, true},
  };
  for (const Case& c : cases) {
    PlaygroundKey playground(c.config);
    auto answer = playground.env.run(qvd::PlaygroundPinRequirement{.request = c.request});
    ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
    EXPECT_EQ(*answer, qvd::Json(c.needed)) << c.name;
  }
}

// Every option the requirement reads, against each UV word for an authentication, a
// registration and a discoverable registration. 'y' needed, '-' not needed, 'F' the key
// demands a PIN change first.
TEST(PlaygroundPinRequirement, FollowsTheKeysOptionsForEachUvWord) {
  const KeyConfig pin = KeyConfig::ctap21().with_pin("1234");
  auto force_pin_change = [](KeyConfig config) {
    std::get<softkey::InfoShape>(config.info).force_pin_change = true;
    return config;
  };
  struct Case {
    std::string name;
    KeyConfig config;
    // authenticate, register, register discoverable; each for required, preferred, discouraged.
    std::string expected;
  };
  // In the force-change row, F stands exactly where the plain PIN row has y, so the demand matters
  // only when the PIN would be needed. On a key without rk, a registration that requires it is
  // judged like an ordinary one. Built-in verification replaces the PIN for "required" and
  // "preferred", but "discouraged" does not call on it, which leaves the single y of that row.
  const std::vector<Case> cases = {
      {"no PIN", KeyConfig::ctap21(), "--- --- ---"},
      {"PIN", pin, "yy- yy- yyy"},
      {"PIN, no rk", softkey::host::with_option(pin, "rk", false), "yy- yy- yy-"},
      {"PIN, makeCredUvNotRqd false", softkey::host::with_option(pin, "makeCredUvNotRqd", false), "yy- yyy yyy"},
      {"PIN, alwaysUv", softkey::host::with_option(pin, "alwaysUv", true), "yyy yyy yyy"},
      {"PIN and built-in uv", softkey::host::with_option(pin, "uv", true), "--- --- --y"},
      {"built-in uv, no PIN", softkey::host::with_option(KeyConfig::ctap21(), "uv", true), "--- --- ---"},
      {"PIN, forcePINChange", force_pin_change(pin), "FF- FF- FFF"},
      {"forcePINChange, no PIN", force_pin_change(KeyConfig::ctap21()), "--- --- ---"},
  };
  // These follow the groups of the expected string, and the words below follow the characters
  // within a group. Reordering either list means rewriting every row of the table.
  const std::vector<std::pair<std::string, std::optional<std::string>>> operations = {
      {"authenticate", std::nullopt}, {"register", "discouraged"}, {"register", "required"}};
  const std::vector<std::string> words = {"required", "preferred", "discouraged"};
  for (const Case& c : cases) {
    PlaygroundKey playground(c.config);
    for (std::size_t o = 0; o < operations.size(); ++o) {
      for (std::size_t w = 0; w < words.size(); ++w) {
        const auto& [operation, resident_key] = operations[o];
        // Each group takes four characters, three results and a space. For the discoverable
        // registration with "discouraged", o is 2 and w is 2, which gives index 10, the last
        // character of the row.
        const char expected = c.expected[o * 4 + w];
        const std::string label = c.name + ", " + operation + " " + resident_key.value_or("") + ", " + words[w];
        auto answer =
            playground.env.run(qvd::PlaygroundPinRequirement{.request = {operation, words[w], resident_key}});
        if (expected == 'F') {
          ASSERT_FALSE(answer.ok()) << label;
          EXPECT_EQ(answer.error(), texts::kForcePinChange) << label;
          // An F expects an error, so the checks for a successful answer below must be skipped.
          continue;
        }
        ASSERT_TRUE(answer.ok()) << label << ": " << answer.error();
        EXPECT_EQ(*answer, qvd::Json(expected == 'y')) << label;
      }
    }
  }
}

// If the options cannot be read, the key is treated as having none. The question about the PIN is
// then answered with no instead of an error, and the problem surfaces in the operation itself.
TEST(PlaygroundPinRequirement, AKeyWhoseGetInfoFailsNeedsNoPin) {
  PlaygroundKey playground(KeyConfig::ctap21().with_pin("1234"));
  // The handler answers getInfo with a lone error status and no body. It replaces the normal one
  // after the key was plugged in, and the PIN set on the key stays in place but can no longer be
  // seen through its options.
  playground.key.ctap().set(0x04, [](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{0x01}; });
  auto answer = playground.env.run(qvd::PlaygroundPinRequirement{.request = {"authenticate", "required", std::nullopt}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(false));
  // With no options known, neither a PIN nor built-in verification counts as available, so a
  // request that requires verification is refused rather than carried out without it.
  auto required = playground.env.run(qvd::PlaygroundAuthenticate{.request = [] {
    auto request = authentication({}, {});
    request.user_verification = "required";
    return request;
  }()});
  ASSERT_FALSE(required.ok());
  EXPECT_EQ(required.error(), texts::kUvUnavailable);
}

}  // namespace
