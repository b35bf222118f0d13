// Reading the playground's results back from the device service: every member required and of
// its kind, but a registration's attestationVerified and attestationSubject may be missing.

#include <gtest/gtest.h>

#include "devtools/playground_result_reader.hpp"

namespace {

using qvd::Json;
using zo::devtools::read_playground_authenticate_result;
using zo::devtools::read_playground_register_result;

// Written with to_json, so the tests below change a reply in the form the service writes. Both
// attestation members are filled in so that they can be erased, and extensions holds one entry for
// the row that replaces /extensions/0.
Json registered() {
  qvd::PlaygroundRegisterResult result{.rp_id = "playground.example",
                                       .credential_id = "0a0b",
                                       .public_key_alg = -7,
                                       .attestation_verified = true,
                                       .attestation_subject = "CN=Test",
                                       .sign_count = 3,
                                       .extensions = {"credProtect"},
                                       .elapsed_ms = 12};
  result.flags.user_present = true;
  return qvd::to_json(result);
}

// Two assertions, so that rows can break the second one and show that the reader looks past the
// first.
Json authenticated() {
  qvd::PlaygroundAuthenticateResult result{.rp_id = "playground.example", .discoverable = true};
  result.assertions.push_back({.credential_id = "0a0b", .signature_verified = true});
  result.assertions.push_back({.credential_id = "0c0d"});
  return qvd::to_json(result);
}

TEST(PlaygroundResultReader, ReadsWhatTheServiceWritesUnchanged) {
  auto registration = read_playground_register_result(registered());
  ASSERT_TRUE(registration.ok()) << registration.error();
  // Compared as JSON: a member read wrongly or dropped would differ when written again.
  EXPECT_EQ(qvd::to_json(*registration), registered());
  auto authentication = read_playground_authenticate_result(authenticated());
  ASSERT_TRUE(authentication.ok()) << authentication.error();
  EXPECT_EQ(qvd::to_json(*authentication), authenticated());
}

TEST(PlaygroundResultReader, AttestationVerdictAndSubjectMayBeMissing) {
  Json reply = registered();
  // Removed, not set to null. The reader must answer nullopt, which keeps a missing verdict apart
  // from a false one.
  reply.erase("attestationVerified");
  reply.erase("attestationSubject");
  auto read = read_playground_register_result(reply);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->attestation_verified, std::nullopt);
  EXPECT_EQ(read->attestation_subject, std::nullopt);
}

// One change made to an otherwise valid reply. registration picks both the reply and the reader,
// pointer names the member to change, and message is a part of the expected error.
struct BrokenCase {
  const char* name;
  bool registration;
  const char* pointer;
  Json replacement;  // discarded: the member is removed
  const char* message;
};

class BrokenResult : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenResult, FailsWithTheReadersMessage) {
  const BrokenCase& c = GetParam();
  Json reply = c.registration ? registered() : authenticated();
  // An empty pointer means the whole document, so the row that uses it replaces the reply itself
  // with an array.
  const Json::json_pointer at(c.pointer);
  if (c.replacement.is_discarded()) {
    // For /flags/userVerified this erases userVerified from the object at /flags. The pointer must
    // not be empty here, as the root has no last token to erase.
    reply[at.parent_pointer()].erase(at.back());
  } else {
    reply[at] = c.replacement;
  }
  const std::string error = c.registration ? read_playground_register_result(reply).error()
                                           : read_playground_authenticate_result(reply).error();
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Converts to a discarded Json, which marks removal. Null can't serve for that, since the
// discoverable_null row puts a real null in the reply.
constexpr auto kGone = Json::value_t::discarded;

// 4294967296 is 2^32, one more than an unsigned 32-bit number holds. The rows with a wrong kind
// show that nothing is converted: "-7" is no number and 1 is not taken as true. A bad element of
// extensions is reported under the field's name, while a bad assertion names the struct it was to
// be read into.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenResult,
    testing::Values(
        BrokenCase{"register_not_an_object", true, "", Json::array(), "struct PlaygroundRegisterResult"},
        BrokenCase{"no_rp_id", true, "/rpId", kGone, "missing field `rpId`"},
        BrokenCase{"no_elapsed", true, "/elapsedMs", kGone, "missing field `elapsedMs`"},
        BrokenCase{"alg_as_text", true, "/publicKeyAlg", "-7", "field `publicKeyAlg`"},
        BrokenCase{"sign_count_past_32_bits", true, "/signCount", 4294967296LL, "field `signCount`"},
        BrokenCase{"verdict_as_text", true, "/attestationVerified", "yes", "field `attestationVerified`"},
        BrokenCase{"no_flags", true, "/flags", kGone, "missing field `flags`"},
        BrokenCase{"no_uv_flag", true, "/flags/userVerified", kGone, "missing field `userVerified`"},
        BrokenCase{"extension_not_text", true, "/extensions/0", 1, "field `extensions`"},
        BrokenCase{"no_assertions", false, "/assertions", kGone, "missing field `assertions`"},
        BrokenCase{"assertion_not_an_object", false, "/assertions/1", 5, "struct PlaygroundAssertionDto"},
        BrokenCase{"no_signature_verdict", false, "/assertions/1/signatureVerified", kGone,
                   "missing field `signatureVerified`"},
        BrokenCase{"satisfied_as_number", false, "/assertions/0/userVerificationSatisfied", 1,
                   "field `userVerificationSatisfied`"},
        BrokenCase{"discoverable_null", false, "/discoverable", nullptr, "field `discoverable`"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
