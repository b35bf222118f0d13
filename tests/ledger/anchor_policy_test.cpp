// The registration policy, row by row: which anchor request a key gets, or which refusal the
// caller meets without the key being asked, and the AAGUID rule of the model check.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ledger/anchor_registration.hpp"
#include "ledger/model_check.hpp"

namespace {

using qvd::ByteString;
using qvd::OptionalPin;
using qvd::SecretText;
using zo::device::DeviceInfoDto;

constexpr const char* kTouchOnlyNotAllowed = "TOUCH_ONLY_NOT_ALLOWED: このキーは本人確認なしでは登録できない設定です。";
constexpr const char* kPinRequired = "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。";
constexpr const char* kPinNotSet =
    "PIN_NOT_SET: キーの登録には PIN または指紋による本人確認が必要です。先に PIN を設定してください。";
constexpr const char* kForcePinChange =
    "FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要なため、PIN を変更するまで PIN を使う操作はできません。";

// What the key is asked: a FIDO2 anchor with its PIN and flags, a U2F anchor, or nothing.
struct Asked {
  bool u2f = false;
  std::optional<std::string> pin;
  bool built_in_uv = false;
  bool touch_only = false;
  bool operator==(const Asked&) const = default;
};

struct PolicyCase {
  const char* name;
  DeviceInfoDto info;
  OptionalPin pin;
  bool allow_touch_only;
  std::variant<Asked, std::string> outcome;  // the request, or the refusal's text
};

DeviceInfoDto fido2(bool uv, bool has_pin, std::optional<bool> always_uv = {}, std::optional<bool> force = {}) {
  DeviceInfoDto info;
  info.protocol = "ctap2";
  info.supports_user_verification = uv;
  info.has_pin = has_pin;
  info.always_uv = always_uv;
  info.force_pin_change = force;
  return info;
}

DeviceInfoDto u2f(std::optional<bool> force = {}) {
  DeviceInfoDto info;
  info.protocol = "u2f";
  info.force_pin_change = force;
  return info;
}

OptionalPin pin(const char* text) { return SecretText(text); }

const std::vector<ByteString> kKnown = {{0x01, 0x02}, {0x03}};

std::vector<PolicyCase> policy_cases() {
  return {
      {"pin_given", fido2(false, true), pin("1234"), false, Asked{.pin = "1234"}},
      {"pin_given_beats_built_in_uv", fido2(true, true), pin("1234"), true, Asked{.pin = "1234"}},
      {"pin_sent_with_its_blanks", fido2(false, true), pin(" 12 34\u3000"), false, Asked{.pin = " 12 34\u3000"}},
      {"pin_with_forced_change", fido2(false, true, {}, true), pin("1234"), false, std::string(kForcePinChange)},
      {"built_in_uv", fido2(true, true), std::nullopt, false, Asked{.built_in_uv = true}},
      {"built_in_uv_even_when_touch_only_allowed", fido2(true, false), std::nullopt, true, Asked{.built_in_uv = true}},
      {"blank_pin_is_no_pin", fido2(true, true), pin(" \u3000\t"), false, Asked{.built_in_uv = true}},
      {"built_in_uv_ignores_forced_change", fido2(true, true, {}, true), std::nullopt, false,
       Asked{.built_in_uv = true}},
      {"key_with_pin_wants_it", fido2(false, true), std::nullopt, false, std::string(kPinRequired)},
      {"touch_only_never_on_a_key_with_pin", fido2(false, true), std::nullopt, true, std::string(kPinRequired)},
      {"blank_pin_on_a_key_with_pin", fido2(false, true), pin("  "), false, std::string(kPinRequired)},
      {"no_pin_no_uv", fido2(false, false), std::nullopt, false, std::string(kPinNotSet)},
      {"touch_only", fido2(false, false), std::nullopt, true, Asked{.touch_only = true}},
      {"touch_only_always_uv_false", fido2(false, false, false), std::nullopt, true, Asked{.touch_only = true}},
      {"touch_only_refused_by_always_uv", fido2(false, false, true), std::nullopt, true,
       std::string(kTouchOnlyNotAllowed)},
      {"u2f", u2f(), std::nullopt, false, Asked{.u2f = true}},
      {"u2f_ignores_its_pin", u2f(), pin("1234"), true, Asked{.u2f = true}},
      {"u2f_pin_with_forced_change", u2f(true), pin("1234"), false, std::string(kForcePinChange)},
      {"other_protocol_texts_are_fido2",
       [] {
         auto info = fido2(false, false);
         info.protocol = "U2F";
         return info;
       }(),
       std::nullopt, false, std::string(kPinNotSet)},
  };
}

class AnchorPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(AnchorPolicy, AsksTheKeyOrRefuses) {
  const PolicyCase& c = GetParam();
  const auto request = zo::ledger::anchor_request(c.info, kKnown, c.pin, c.allow_touch_only);
  if (const auto* refusal = std::get_if<std::string>(&c.outcome)) {
    ASSERT_FALSE(request.ok());
    EXPECT_EQ(request.error(), *refusal);
    return;
  }
  ASSERT_TRUE(request.ok()) << request.error();
  Asked asked;
  if (const auto* anchor = std::get_if<qvd::RegisterKeyAnchor>(&*request)) {
    EXPECT_EQ(anchor->known_credential_ids, kKnown);
    asked = Asked{.pin = anchor->pin ? std::optional(anchor->pin->str()) : std::nullopt,
                  .built_in_uv = anchor->use_built_in_uv,
                  .touch_only = anchor->allow_touch_only};
  } else {
    const auto& handles = std::get<qvd::RegisterKeyAnchorU2f>(*request);
    EXPECT_EQ(handles.known_key_handles, kKnown);
    asked = Asked{.u2f = true};
  }
  EXPECT_EQ(asked, std::get<Asked>(c.outcome));
}

INSTANTIATE_TEST_SUITE_P(Rows, AnchorPolicy, ::testing::ValuesIn(policy_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModelCase {
  const char* record;
  const char* key;
  bool differ;
};

class ModelCheck : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelCheck, CountsOnlyTwoNamedModelsThatDiffer) {
  EXPECT_EQ(zo::ledger::aaguids_differ(GetParam().record, GetParam().key), GetParam().differ);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ModelCheck,
    ::testing::Values(ModelCase{"5f3b7c1e-2121-4d0a-9b61-0c2e514e2121", "5f3b7c1e-2121-4d0a-9b61-0c2e514e2121", false},
                      ModelCase{"5F3B7C1E-2121-4D0A-9B61-0C2E514E2121", "5f3b7c1e21214d0a9b610c2e514e2121", false},
                      ModelCase{"5f3b7c1e-2121-4d0a-9b61-0c2e514e2121", "ee882879-721c-4913-9775-3dfcce97072a", true},
                      ModelCase{"", "ee882879-721c-4913-9775-3dfcce97072a", false},
                      ModelCase{"00000000-0000-0000-0000-000000000000", "ee882879-721c-4913-9775-3dfcce97072a", false},
                      ModelCase{"ee882879-721c-4913-9775-3dfcce97072a", "", false}, ModelCase{"ab", "ab-", false},
                      ModelCase{"ab", "abc", true}, ModelCase{"-", "ab", false}));

}  // namespace
