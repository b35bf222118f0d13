// The getAssertion request: its bytes, and the members each kind of request sends.

#include <gtest/gtest.h>

#include "ctap2/get_assertion.hpp"
#include "hex_bytes.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::ctap2 {
namespace {

using ctap2_test::hex;

std::string repeated(std::string_view hex_byte, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += hex_byte;
  return out;
}

Sha256Digest digest_of(std::string_view text) {
  return sha256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())).value();
}

TEST(GetAssertionRequest, WritesEveryMemberInCanonicalOrder) {
  const AssertionRequest request{
      .rp_id = "example.com",
      .client_data_hash = digest_of("challenge"),
      .allow_list = {{0x01, 0x02}, {0x03}},
      .user_presence = false,
      .user_verification = true,
  };
  // {1: {1: 2, 3: -25, -1: 1, -2: x, -3: y}, 2: saltEnc, 3: saltAuth, 4: 2}
  const std::string hmac_secret_input = "a4" "01" "a5" "0102" "033818" "2001" "215820" + repeated("21", 32) + "225820" +
                                        repeated("22", 32) + "025830" + repeated("33", 48) + "035820" +
                                        repeated("44", 32) + "0402";
  auto extension = cbor::decode(hex(hmac_secret_input));
  ASSERT_TRUE(extension.ok()) << extension.error();
  const PinUvAuth auth{.protocol = PinProtocolVersion::two, .param = std::vector<std::uint8_t>(32, 0x55)};

  const std::vector<std::uint8_t> expected = hex(
      "02" "a7"                                                                         // getAssertion, seven members
      "01" "6b6578616d706c652e636f6d"                                                   // rpId
      "02" "5820" "2dd00bd77e0222ced882665481a9c1d9f907309d16e05ed007a1ea63928477a9"      // clientDataHash
      "03" "82" "a262696442010264747970656a7075626c69632d6b6579"                         // allowList
      "a2626964410364747970656a7075626c69632d6b6579"
      "04" "a1" "6b686d61632d736563726574"                                              // {"hmac-secret": ...}
      + hmac_secret_input +
      "05" "a2" "627570f4" "627576f5"                                                   // {"up": false, "uv": true}
      "06" "5820" + repeated("55", 32) +                                                // pinUvAuthParam
      "07" "02");                                                                       // protocol two
  const cbor::Value extensions = cbor::Value::map({{cbor::Value::text("hmac-secret"), *extension}});
  EXPECT_EQ(get_assertion_request(request, extensions, auth), expected);
}

struct MembersCase {
  const char* name;
  AssertionRequest request;
  bool with_auth;
  std::vector<std::int64_t> members;
  std::optional<std::string> options;  // the options map's hex, when sent
};

class GetAssertionRequestMembers : public ::testing::TestWithParam<MembersCase> {};

TEST_P(GetAssertionRequestMembers, AreThoseAskedFor) {
  const MembersCase& c = GetParam();
  const std::optional<PinUvAuth> auth =
      c.with_auth ? std::optional(PinUvAuth{.param = std::vector<std::uint8_t>(16, 0x01)}) : std::nullopt;
  const auto request = get_assertion_request(c.request, std::nullopt, auth);
  ASSERT_EQ(request.front(), kCmdGetAssertion);
  auto decoded = cbor::decode(std::span(request).subspan(1), {.require_canonical = true});
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  std::vector<std::int64_t> members;
  for (const auto& [key, value] : *decoded->as_map()) members.push_back(key.as_int().value_or(-1));
  EXPECT_EQ(members, c.members);
  if (c.options) {
    EXPECT_EQ(*decoded->find(5), cbor::decode(hex(*c.options)).value());
  }
  if (c.with_auth) {
    EXPECT_EQ(decoded->find(7)->as_int(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, GetAssertionRequestMembers,
    ::testing::Values(
        MembersCase{"touch_with_allow_list", {.rp_id = "a.example", .allow_list = {{0x01}}}, false, {1, 2, 3}, {}},
        MembersCase{"discoverable", {.rp_id = "a.example"}, false, {1, 2}, {}},
        MembersCase{"silent_probe", {.rp_id = "a.example", .allow_list = {{0x01}}, .user_presence = false}, false,
                    {1, 2, 3, 5}, "a1627570f4"},
        MembersCase{"built_in_uv", {.rp_id = "a.example", .user_verification = true}, false, {1, 2, 5}, "a1627576f5"},
        MembersCase{"pin", {.rp_id = "a.example", .allow_list = {{0x01}}}, true, {1, 2, 3, 6, 7}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvd::ctap2
