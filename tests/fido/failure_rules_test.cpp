#include "fido/failure_rules.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fido/backup_failures.hpp"
#include "fido/coded_texts.hpp"
#include "fido/fingerprint_failures.hpp"
#include "fido/identification_failures.hpp"
#include "fido/passkey_failures.hpp"
#include "fido/playground_failures.hpp"

namespace qvd::fido {
namespace {

struct RuleCase {
  const char* list_name;
  const RuleList* list;
  std::string_view failure;
  AnswerKind kind;
  std::string expected;  // the failure text answered; empty for the non-failure kinds
};

std::string lead(std::string_view lead_in, std::string_view failure) { return fill_lead_in(lead_in, failure); }

TEST(ResolveFailure, AppliesEachOperationsRules) {
  using K = AnswerKind;
  const std::string any = "0x01 CTAP1_ERR_INVALID_COMMAND";
  const RuleCase kCases[] = {
      // Key identification.
      {"identification", &kIdentificationRules, "0x3F CTAP2_ERR_UV_INVALID", K::Text, std::string(kUvInvalid)},
      {"identification", &kIdentificationRules, "CTAP2_ERR_UV_INVALID", K::Text, std::string(kUvInvalid)},
      {"identification", &kIdentificationRules, "getAssertion: 0x3C CTAP2_ERR_UV_BLOCKED", K::Text,
       std::string(kUvBlocked)},
      {"identification", &kIdentificationRules, "0x36 CTAP2_ERR_PIN_REQUIRED", K::Text,
       std::string(kPinRequiredForIdentification)},
      {"identification", &kIdentificationRules, "CTAP2_ERR_OPERATION_DENIED", K::Text,
       std::string(kOperationDeniedCheckFingerprintOrPin)},
      {"identification", &kIdentificationRules, "0x36 after 0x3F", K::Text, std::string(kUvInvalid)},
      {"identification", &kIdentificationRules, "0x3f ctap2_err_uv_invalid", K::LeadIn,
       "キー照合に失敗しました (キーをタッチしてください): 0x3f ctap2_err_uv_invalid"},
      {"identification", &kIdentificationRules, "0x2E CTAP2_ERR_NO_CREDENTIALS", K::LeadIn,
       lead(kIdentificationFailedLeadIn, "0x2E CTAP2_ERR_NO_CREDENTIALS")},
      // Passkey listing and counts.
      {"relying parties", &kRelyingPartyListingRules, "0x2E CTAP2_ERR_NO_CREDENTIALS", K::NothingStored, ""},
      {"relying parties", &kRelyingPartyListingRules, "CTAP2_ERR_NO_CREDENTIALS", K::NothingStored, ""},
      {"relying parties", &kRelyingPartyListingRules, "0x2e", K::LeadIn, "RP 一覧の取得に失敗しました: 0x2e"},
      {"relying parties", &kRelyingPartyListingRules, "0x31 CTAP2_ERR_PIN_INVALID", K::LeadIn,
       "RP 一覧の取得に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID"},
      {"rp credentials", &kRelyingPartyCredentialsRules, "0x2E", K::NothingStored, ""},
      {"rp credentials", &kRelyingPartyCredentialsRules, "0x33 CTAP2_ERR_PIN_AUTH_INVALID", K::Unchanged,
       "0x33 CTAP2_ERR_PIN_AUTH_INVALID"},
      {"passkey count", &kPasskeyCountRules, "0x2E CTAP2_ERR_NO_CREDENTIALS", K::NothingStored, ""},
      {"passkey count", &kPasskeyCountRules, "0x2C CTAP2_ERR_INVALID_OPTION", K::LeadIn,
       "パスキー情報の取得に失敗しました: 0x2C CTAP2_ERR_INVALID_OPTION"},
      // Fingerprint listing: nothing enrolled, PIN statuses, everything else retries.
      {"fingerprints", &kFingerprintListingRules, "0x2C CTAP2_ERR_INVALID_OPTION", K::NothingStored, ""},
      {"fingerprints", &kFingerprintListingRules, "0x2c", K::NothingStored, ""},
      {"fingerprints", &kFingerprintListingRules, "0x2E", K::NothingStored, ""},
      {"fingerprints", &kFingerprintListingRules, "0x31 CTAP2_ERR_PIN_INVALID", K::LeadIn,
       "登録済み指紋一覧の取得に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID"},
      {"fingerprints", &kFingerprintListingRules, "0x32", K::LeadIn, lead(kFingerprintListingFailedLeadIn, "0x32")},
      {"fingerprints", &kFingerprintListingRules, "0x34", K::LeadIn, lead(kFingerprintListingFailedLeadIn, "0x34")},
      {"fingerprints", &kFingerprintListingRules, "0x31 and 0x2C", K::NothingStored, ""},
      {"fingerprints", &kFingerprintListingRules, "0x33 CTAP2_ERR_PIN_AUTH_INVALID", K::TryOtherCommand, ""},
      {"fingerprints", &kFingerprintListingRules, any, K::TryOtherCommand, ""},
      {"fingerprints retry", &kFingerprintListingRetryRules, "CTAP2_ERR_INVALID_OPTION", K::NothingStored, ""},
      {"fingerprints retry", &kFingerprintListingRetryRules, any, K::LeadIn, lead(kFingerprintListingFailedLeadIn, any)},
      // Playground.
      {"playground", &kPlaygroundRules, "0x36 CTAP2_ERR_PIN_REQUIRED", K::Text, std::string(kPinRequiredForOperation)},
      {"playground", &kPlaygroundRules, "response_status err = 0x19 CTAP2_ERR_CREDENTIAL_EXCLUDED", K::Text,
       std::string(kPlaygroundExcluded)},
      {"playground", &kPlaygroundRules, "0x31", K::Text, std::string(kPinInvalid)},
      {"playground", &kPlaygroundRules, "CTAP2_ERR_PIN_BLOCKED", K::Text, std::string(kPinBlocked)},
      {"playground", &kPlaygroundRules, "0x31 CTAP2_ERR_PIN_INVALID, then 0x36", K::Text,
       std::string(kPinRequiredForOperation)},
      {"playground", &kPlaygroundRules, "0x34 CTAP2_ERR_PIN_AUTH_BLOCKED", K::Unchanged,
       "0x34 CTAP2_ERR_PIN_AUTH_BLOCKED"},
      {"playground", &kPlaygroundRules, "0x2E CTAP2_ERR_NO_CREDENTIALS", K::Unchanged, "0x2E CTAP2_ERR_NO_CREDENTIALS"},
      // Backup secret and restore: name needles without "CTAP2_ERR_" also match coded texts.
      {"backup secret", &kBackupSecretRules, "response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED", K::Text,
       std::string(kPinRequiredForBackupSecret)},
      {"backup secret", &kBackupSecretRules, kPinRequiredForOperation, K::Text,
       std::string(kPinRequiredForBackupSecret)},
      {"backup secret", &kBackupSecretRules, "0x27", K::Text, std::string(kOperationDenied)},
      {"backup secret", &kBackupSecretRules, kOperationDeniedCheckFingerprintOrPin, K::Text,
       std::string(kOperationDenied)},
      {"backup secret", &kBackupSecretRules, "response_status err = 0x2E", K::LeadIn,
       "バックアップ用暗号鍵の作成に失敗しました: response_status err = 0x2E"},
      {"restore secret", &kRestoreSecretRules, "0x2E CTAP2_ERR_NO_CREDENTIALS", K::Text, std::string(kNoCredentials)},
      {"restore secret", &kRestoreSecretRules, "NO_CREDENTIALS", K::Text, std::string(kNoCredentials)},
      {"restore secret", &kRestoreSecretRules, "0x36 and 0x2E", K::Text, std::string(kNoCredentials)},
      {"restore secret", &kRestoreSecretRules, "0x36", K::Text, std::string(kPinRequiredForRestoreSecret)},
      {"restore secret", &kRestoreSecretRules, "CTAP2_ERR_OPERATION_DENIED", K::Text, std::string(kOperationDenied)},
      {"restore secret", &kRestoreSecretRules, "0x2e", K::LeadIn, "復号鍵の導出に失敗しました: 0x2e"},
  };
  for (const RuleCase& c : kCases) {
    const Resolution resolution = resolve_failure(fail(std::string(c.failure)), *c.list);
    EXPECT_EQ(resolution.kind, c.kind) << c.list_name << ": " << c.failure;
    EXPECT_EQ(resolution.failure.text, c.expected) << c.list_name << ": " << c.failure;
    EXPECT_EQ(resolution.is_failure(), !c.expected.empty()) << c.list_name << ": " << c.failure;
  }
}

// A fallback never loses the failure: whatever no rule catches still carries its status.
TEST(ResolveFailure, FallbacksKeepTheFailureTextWhole) {
  const RuleList* const kLists[] = {
      &kIdentificationRules, &kRelyingPartyListingRules, &kRelyingPartyCredentialsRules,
      &kPasskeyCountRules,   &kFingerprintListingRules,  &kFingerprintListingRetryRules,
      &kPlaygroundRules,     &kBackupSecretRules,        &kRestoreSecretRules,
  };
  const std::string_view kFailures[] = {"0x01 CTAP1_ERR_INVALID_COMMAND", "0x3D CTAP2_ERR_INTEGRITY_FAILURE",
                                        "timeout {} 0x7F", ""};
  for (const RuleList* list : kLists) {
    for (const std::string_view failure : kFailures) {
      const Resolution resolution = resolve_failure(fail(std::string(failure)), *list);
      if (resolution.kind == AnswerKind::LeadIn || resolution.kind == AnswerKind::Unchanged) {
        EXPECT_NE(resolution.failure.text.find(failure), std::string::npos) << resolution.failure.text;
      }
    }
  }
}

TEST(FillLeadIn, ReplacesOnlyTheLeadInsSlot) {
  EXPECT_EQ(fill_lead_in("指紋の削除に失敗しました: {}", "0x31 {}"), "指紋の削除に失敗しました: 0x31 {}");
  EXPECT_EQ(fill_lead_in("a {} b", ""), "a  b");
}

TEST(FillSlots, FillsTheTextsSlotsInOrderAndNeverTheValues) {
  struct Case {
    std::string_view text;
    std::initializer_list<std::string_view> values;
    std::string expected;
  };
  const Case cases[] = {
      {"対象: {}\n挿入: {}", {"Key {}", "Other"}, "対象: Key {}\n挿入: Other"},
      {"{}{}", {"a", "b"}, "ab"},
      {"{} and {}", {"one"}, "one and {}"},
      {"no slot", {"x"}, "no slot"},
      {"{}", {}, "{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(qvd::fido::fill_slots(c.text, c.values), c.expected) << c.text;
}

struct PlaygroundAuthenticationCase {
  std::string_view failure;
  bool allowed_credentials_named;
  std::string expected;
};

TEST(PlaygroundAuthenticationFailure, NoPasskeyOnlyForDiscoverableRequests) {
  const PlaygroundAuthenticationCase kCases[] = {
      {"0x2E CTAP2_ERR_NO_CREDENTIALS", false, std::string(kPlaygroundNoPasskey)},
      {"0x2E CTAP2_ERR_NO_CREDENTIALS", true, "0x2E CTAP2_ERR_NO_CREDENTIALS"},
      {"0x2e", false, std::string(kPlaygroundNoPasskey)},
      {"CTAP2_ERR_NO_CREDENTIALS", false, std::string(kPlaygroundNoPasskey)},
      {"0x2E and 0x36", false, std::string(kPinRequiredForOperation)},
      {"0x31 CTAP2_ERR_PIN_INVALID", false, std::string(kPinInvalid)},
      {"0x32 CTAP2_ERR_PIN_BLOCKED", true, std::string(kPinBlocked)},
      {"0x01 CTAP1_ERR_INVALID_COMMAND", false, "0x01 CTAP1_ERR_INVALID_COMMAND"},
  };
  for (const PlaygroundAuthenticationCase& c : kCases) {
    EXPECT_EQ(playground_authentication_failure(fail(std::string(c.failure)), c.allowed_credentials_named).text,
              c.expected)
        << c.failure << " named=" << c.allowed_credentials_named;
  }
}

struct StatusTextCase {
  std::uint8_t status;
  std::string_view text;
};

TEST(AnchorRegistrationFailure, AnswersByStatusByte) {
  const StatusTextCase kCases[] = {
      {0x19, kAlreadyRegistered}, {0x27, kUserActionTimeout}, {0x2F, kUserActionTimeout},
      {0x3A, kUserActionTimeout}, {0x31, kPinInvalid},        {0x32, kPinBlocked},
      {0x3B, kUpRequired},        {0x3C, kUvBlocked},         {0x3F, kUvInvalid},
      {0x36, "アンカー登録に失敗しました (エラーコード: 0x36)"},
      {0x2E, "アンカー登録に失敗しました (エラーコード: 0x2e)"},
      {0xAB, "アンカー登録に失敗しました (エラーコード: 0xab)"},
      {0x01, "アンカー登録に失敗しました (エラーコード: 0x01)"},
  };
  for (const StatusTextCase& c : kCases) {
    EXPECT_EQ(anchor_registration_failure(c.status).text, c.text) << int{c.status};
  }
}

struct EnumerationCase {
  std::string_view failure;
  bool empty;
};

TEST(IsEmptyEnumerationError, KnowsNoCredentialsAndInvalidOption) {
  constexpr EnumerationCase kCases[] = {
      {"0x2E", true},
      {"0x2e", true},
      {"bio enrollment: CTAP2_ERR_NO_CREDENTIALS", true},
      {"0x2C CTAP2_ERR_INVALID_OPTION", true},
      {"0x2c", true},
      {"CTAP2_ERR_INVALID_OPTION", true},
      {"0X2E", false},
      {"ctap2_err_no_credentials", false},
      {"0x2D CTAP2_ERR_KEEPALIVE_CANCEL", false},
      {"0x31 CTAP2_ERR_PIN_INVALID", false},
      {"", false},
  };
  for (const EnumerationCase& c : kCases) {
    EXPECT_EQ(is_empty_enumeration_error(fail(std::string(c.failure))), c.empty) << c.failure;
  }
}

}  // namespace
}  // namespace qvd::fido
