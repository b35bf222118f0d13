// The makeCredential request the core sends itself: its bytes, the members each mode sends and
// what empty values become.

#include "ctap2/make_credential.hpp"

#include <gtest/gtest.h>

#include "hex_bytes.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::ctap2 {
namespace {

using ctap2_test::hex;

// Copies the characters without a terminating zero, so "client data" gives 11 bytes, the exact
// input of the digest in the expected request.
std::vector<std::uint8_t> text_bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Sets the fields that bring in the conditional members: an excluded id brings member 5,
// hmac_secret member 6, and PinVerification members 8 and 9.
MakeCredentialParams full_params() {
  return MakeCredentialParams{
      .user_verification = PinVerification{SecretText("1234")},
      .rp_id = "example.com",
      .rp_name = "Example",
      .client_data = text_bytes("client data"),
      .user_id = {0x01, 0x02},
      .user_name = "alice",
      .user_display_name = "Alice",
      .algorithms = {-7, -8},
      .excluded_credential_ids = {{0xAA, 0xAA, 0xAA}},
      .resident_key = true,
      .hmac_secret = true,
  };
}

TEST(MakeCredentialRequest, WritesEveryMemberInCanonicalOrder) {
  const MakeCredentialParams params = full_params();
  // The tag is a fixed filler that the caller passes in, so no PIN exchange is needed. Its 16
  // bytes give the head 0x50, which is 0x40 + 16.
  const std::vector<std::uint8_t> pin_uv_auth_param(16, 0x55);
  // Written out by hand, so that a mistake in the encoder can't also slip into the expectation.
  // Shorter keys come first: "id" (62), "name" (64), "displayName" (6b). A negative n is sent as
  // 0x20 + (-1 - n), so -7 becomes 26 and -8 becomes 27.
  const std::vector<std::uint8_t> expected = hex(
      "01"                                                                    // makeCredential
      "a9"                                                                    // nine members
      "01" "5820" "108a9107a11167c1d1090f07d6fd7dbf37f8cd8ad88a90fc1b3bc067c120fd23"  // SHA-256("client data")
      "02" "a2" "6269646b6578616d706c652e636f6d" "646e616d65674578616d706c65"  // rp
      "03" "a3" "626964420102" "646e616d6565616c696365" "6b646973706c61794e616d6565416c696365"  // user
      "04" "82" "a263616c672664747970656a7075626c69632d6b6579"                   // ES256
      "a263616c672764747970656a7075626c69632d6b6579"                             // EdDSA
      "05" "81" "a262696443aaaaaa64747970656a7075626c69632d6b6579"               // excludeList
      "06" "a1" "6bbc9f54de3638e2a77fd5fa38"                                   // {"hmac-secret": true}
      "07" "a1" "62726bf5"                                                     // {"rk": true}
      "08" "50" "55555555555555555555555555555555"                             // pinUvAuthParam
      "09" "01");                                                              // protocol one
  EXPECT_EQ(make_credential_request(params, sha256(params.client_data).value(), pin_uv_auth_param), expected);
}

struct RequestCase {
  const char* name;
  MakeCredentialParams params;
  // Kept apart from the mode because the builder doesn't compute the parameter itself; it gets it
  // from its caller.
  bool with_pin_uv_auth_param;
  // The top-level keys in the order they are sent; they are compared as a vector, so the order
  // counts too.
  std::vector<std::int64_t> members;
  cbor::Value options;
};

// Appends the pairs in the order given. The rows write "rk" before "uv", which is also canonical
// order, as the keys are equally long and r sorts before u.
cbor::Value options_map(std::vector<std::pair<std::string, bool>> entries) {
  cbor::Map map;
  for (auto& [name, value] : entries) map.emplace_back(cbor::Value::text(name), cbor::Value::boolean(value));
  return cbor::Value::map(std::move(map));
}

// Sets just the mode and the rp id and leaves every other field at its default, so a row shows
// what the mode alone adds to the request.
MakeCredentialParams empty_params(UserVerificationMode mode) {
  return MakeCredentialParams{.user_verification = std::move(mode), .rp_id = "example.com"};
}

class MakeCredentialRequestMembers : public ::testing::TestWithParam<RequestCase> {};

TEST_P(MakeCredentialRequestMembers, AreThoseOfTheMode) {
  const RequestCase& c = GetParam();
  // Has to outlive the call below, since the span only points at these bytes.
  const std::vector<std::uint8_t> auth(16, 0x55);
  // The optional is spelled out because a bare span and nullopt have no common type for the two
  // branches.
  const auto request = make_credential_request(c.params, sha256(c.params.client_data).value(),
                                               c.with_pin_uv_auth_param ? std::optional(std::span(auth)) : std::nullopt);
  ASSERT_EQ(request.front(), kCmdMakeCredential);
  // The command byte is not part of the CBOR and is cut off first. Asking for canonical form
  // checks the encoding of each mode, not just that of the request compared byte for byte above.
  auto decoded = cbor::decode(std::span(request).subspan(1), {.require_canonical = true});
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  std::vector<std::int64_t> members;
  // A key that is no integer becomes -1, which no row lists, so it shows up as a mismatch instead
  // of dereferencing an empty optional.
  for (const auto& [key, value] : *decoded->as_map()) members.push_back(key.as_int().value_or(-1));
  EXPECT_EQ(members, c.members);
  // Comparing the whole map also proves what is absent: touch_only expects "rk" false and no "uv"
  // at all.
  EXPECT_EQ(*decoded->find(7), c.options);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MakeCredentialRequestMembers,
    ::testing::Values(
        RequestCase{"touch_only", empty_params(TouchOnly{}), false, {1, 2, 3, 4, 7}, options_map({{"rk", false}})},
        RequestCase{"pin", empty_params(PinVerification{SecretText("1234")}), true, {1, 2, 3, 4, 7, 8, 9},
                    options_map({{"rk", false}})},
        RequestCase{"built_in_uv", empty_params(BuiltInUv{}), false, {1, 2, 3, 4, 7},
                    options_map({{"rk", false}, {"uv", true}})},
        RequestCase{"resident_with_exclusions_and_hmac_secret",
                    [] {
                      // A lambda called on the spot lets the row start from empty_params and
                      // change three fields. They add members 5 and 6 and turn "rk" to true, while
                      // 8 and 9 stay away because no PIN is used.
                      MakeCredentialParams params = empty_params(TouchOnly{});
                      params.resident_key = true;
                      params.hmac_secret = true;
                      params.excluded_credential_ids = {{0x01}, {0x02}};
                      return params;
                    }(),
                    false, {1, 2, 3, 4, 5, 6, 7}, options_map({{"rk", true}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeCredentialRequest, FillsEmptyValuesAsKeysExpectThem) {
  const MakeCredentialParams params = empty_params(TouchOnly{});
  const auto request = make_credential_request(params, sha256(params.client_data).value(), std::nullopt);
  auto decoded = cbor::decode(std::span(request).subspan(1));
  ASSERT_TRUE(decoded.ok()) << decoded.error();

  // A missing name goes out as one blank rather than as an empty string, and a missing user id as
  // a single zero byte.
  const cbor::Value blank = cbor::Value::text(" ");
  EXPECT_EQ(*decoded->find(2)->find("name"), blank);
  EXPECT_EQ(*decoded->find(3)->find("id"), cbor::Value::bytes({0x00}));
  EXPECT_EQ(*decoded->find(3)->find("name"), blank);
  EXPECT_EQ(*decoded->find(3)->find("displayName"), blank);
  // With no algorithms chosen, the list holds exactly one entry, -7.
  const cbor::Value es256_only = cbor::Value::array({cbor::Value::map({
      {cbor::Value::text("alg"), cbor::Value::integer(-7)},
      {cbor::Value::text("type"), cbor::Value::text("public-key")},
  })});
  EXPECT_EQ(*decoded->find(4), es256_only);
  // SHA-256 of no bytes.
  EXPECT_EQ(*decoded->find(1),
            cbor::Value::bytes(hex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")));
}

TEST(MakeCredentialRequest, KeepsTheOrderOfAlgorithmsAndExcludedIds) {
  MakeCredentialParams params = empty_params(TouchOnly{});
  // Neither list is sorted by value in either direction, and the ids aren't sorted by length
  // either, so reordering on the way would show. Canonical order concerns map keys, not array
  // entries.
  params.algorithms = {-8, -257, -7};
  params.excluded_credential_ids = {{0x03}, {0x01, 0x01}, {0x02}};
  const auto request = make_credential_request(params, sha256(params.client_data).value(), std::nullopt);
  auto decoded = cbor::decode(std::span(request).subspan(1));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  std::vector<std::int32_t> algorithms;
  for (const auto& entry : *decoded->find(4)->as_array()) {
    // Narrowed so that the vector has the same element type as params.algorithms; vectors of
    // different types don't compare.
    algorithms.push_back(static_cast<std::int32_t>(*entry.find("alg")->as_int()));
  }
  EXPECT_EQ(algorithms, params.algorithms);
  std::vector<cbor::Bytes> ids;
  for (const auto& entry : *decoded->find(5)->as_array()) ids.push_back(*entry.find("id")->as_bytes());
  EXPECT_EQ(ids, params.excluded_credential_ids);
}

TEST(AppendSha256, PutsTheDigestOfTheValueBehindTheBytes) {
  const std::array<std::uint8_t, 32> zeros{};
  // Only the second argument is hashed. The first is put in front unchanged, so the result has 2 +
  // 32 = 34 bytes.
  EXPECT_EQ(append_sha256(hex("0102"), zeros).value(),
            hex("0102" "66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925"));
  // With nothing in front, the result is the bare 32-byte digest.
  EXPECT_EQ(append_sha256({}, zeros).value(), hex("66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925"));
}

}  // namespace
}  // namespace qvd::ctap2
