// The playground's decisions from the request's words and the key's options: the
// user-verification mode, the resident-key option and whether the PIN will be needed.

#include "fido/playground_choices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "fido/coded_texts.hpp"

namespace {

using qvd::fido::OptionFlags;
using qvd::fido::PlaygroundUvMode;
using qvd::fido::Requirement;
namespace texts = qvd::fido;

// Flags that are not named keep their defaults, which these tests rely on being false. Designated
// initializers must follow the declaration order of the members, so a new constant has to name uv
// before client_pin and client_pin before force_pin_change.
constexpr OptionFlags kNothing{};
constexpr OptionFlags kPin{.client_pin = true};
constexpr OptionFlags kUv{.uv = true};
constexpr OptionFlags kPinAndUv{.uv = true, .client_pin = true};
constexpr OptionFlags kPinChangeDue{.client_pin = true, .force_pin_change = true};
constexpr OptionFlags kPinChangeDueAndUv{.uv = true, .client_pin = true, .force_pin_change = true};

using ModeOrText = std::variant<PlaygroundUvMode, std::string_view>;

// The comparison respects case and does not trim. A word that is not recognised, the empty one
// included, is no error but falls back to Preferred.
TEST(ReadRequirement, ExactWordsOnly) {
  EXPECT_EQ(qvd::fido::read_requirement("required"), Requirement::Required);
  EXPECT_EQ(qvd::fido::read_requirement("discouraged"), Requirement::Discouraged);
  for (const char* word : {"preferred", "Required", "DISCOURAGED", "", " required"}) {
    EXPECT_EQ(qvd::fido::read_requirement(word), Requirement::Preferred) << word;
  }
}

TEST(PlaygroundUvMode, FromPinWordAndOptions) {
  struct Case {
    bool pin_given;
    Requirement requirement;
    OptionFlags key;
    // Holds either the mode to be chosen or the text of the refusal, and the alternative that is
    // set selects which checks the loop makes.
    ModeOrText expected;
  };
  // The rows follow one order of decisions. A given PIN on a key that has one comes first and
  // gives Pin, or the refusal if a change is due. Otherwise Discouraged gives None, then built-in
  // verification is taken if present, then a key with a PIN asks for it. What remains is a key
  // that can verify nothing: Preferred goes on with None and Required is refused. A due PIN change
  // therefore matters only when a PIN was actually given.
  const std::vector<Case> cases = {
      // A usable PIN decides, whatever the word.
      {true, Requirement::Discouraged, kPin, PlaygroundUvMode::Pin},
      {true, Requirement::Preferred, kPinAndUv, PlaygroundUvMode::Pin},
      {true, Requirement::Required, kPin, PlaygroundUvMode::Pin},
      {true, Requirement::Discouraged, kPinChangeDue, texts::kForcePinChange},
      {true, Requirement::Required, kPinChangeDueAndUv, texts::kForcePinChange},
      // A PIN for a key without one is ignored.
      {true, Requirement::Preferred, kNothing, PlaygroundUvMode::None},
      {true, Requirement::Required, kUv, PlaygroundUvMode::BuiltIn},
      {true, Requirement::Required, kNothing, texts::kUvUnavailable},
      // No PIN.
      {false, Requirement::Discouraged, kPin, PlaygroundUvMode::None},
      {false, Requirement::Discouraged, kPinChangeDue, PlaygroundUvMode::None},
      {false, Requirement::Preferred, kPinAndUv, PlaygroundUvMode::BuiltIn},
      {false, Requirement::Required, kUv, PlaygroundUvMode::BuiltIn},
      {false, Requirement::Preferred, kPin, texts::kPinRequiredForOperation},
      {false, Requirement::Required, kPinChangeDue, texts::kPinRequiredForOperation},
      {false, Requirement::Preferred, kNothing, PlaygroundUvMode::None},
      {false, Requirement::Required, kNothing, texts::kUvUnavailable},
  };
  // The cases have no names, so the index in the failure message is the way to find the row.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const auto mode = qvd::fido::choose_playground_uv_mode(c.pin_given, c.requirement, c.key);
    if (const auto* expected_mode = std::get_if<PlaygroundUvMode>(&c.expected)) {
      ASSERT_TRUE(mode.ok()) << "case " << i << ": " << mode.error();
      EXPECT_EQ(*mode, *expected_mode) << "case " << i;
    } else {
      ASSERT_FALSE(mode.ok()) << "case " << i;
      EXPECT_EQ(mode.error(), std::get<std::string_view>(c.expected)) << "case " << i;
    }
  }
}

// Preferred gives way quietly to a credential that is not discoverable when the key lacks rk,
// while Required is refused. The value returned is the option to use, not whether the key supports
// it.
TEST(CheckResidentKeySupport, ByRequirementAndTheKeysRk) {
  const OptionFlags rk{.rk = true};
  EXPECT_EQ(*qvd::fido::check_resident_key_support(Requirement::Discouraged, rk), false);
  EXPECT_EQ(*qvd::fido::check_resident_key_support(Requirement::Preferred, rk), true);
  EXPECT_EQ(*qvd::fido::check_resident_key_support(Requirement::Preferred, kNothing), false);
  EXPECT_EQ(*qvd::fido::check_resident_key_support(Requirement::Required, rk), true);
  const auto refused = qvd::fido::check_resident_key_support(Requirement::Required, kNothing);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), texts::kRkUnsupported);
}

// This predicts, before any PIN is asked for, whether the operation will need one. A wrong no
// would let the operation run into a refusal, and a wrong yes would ask the user for nothing.
TEST(PlaygroundPinNeeded, FromOperationWordsAndOptions) {
  struct Case {
    std::string name;
    qvd::PlaygroundPinCheckRequest request;
    OptionFlags key;
    std::variant<bool, std::string_view> expected;
  };
  // In these names, waived stands for make_cred_uv_not_rqd: the key lets an ordinary credential be
  // created without user verification. The variants differ by one flag from each other, so a
  // differing result can be put down to that flag.
  const OptionFlags pin_rk{.client_pin = true, .rk = true};
  const OptionFlags pin_waived{.client_pin = true, .make_cred_uv_not_rqd = true};
  const OptionFlags pin_rk_waived{.client_pin = true, .rk = true, .make_cred_uv_not_rqd = true};
  const OptionFlags pin_always{.client_pin = true, .always_uv = true};
  const OptionFlags pin_always_waived{.client_pin = true, .always_uv = true, .make_cred_uv_not_rqd = true};
  // A key without a PIN never needs one here. Only the exact word "register" registers; "Register"
  // is judged as an authentication, so its resident-key word is ignored. For a registration with
  // verification discouraged, the waiver removes the need for the PIN unless the credential will
  // be discoverable or alwaysUv is set. A missing resident-key word counts as discouraged, and
  // wanting rk on a key without it changes nothing. The refusal for a due PIN change appears only
  // where the answer would otherwise be yes.
  const std::vector<Case> cases = {
      {"no PIN on the key", {"register", "required", "required"}, OptionFlags{.rk = true}, false},
      {"authenticate, preferred", {"authenticate", "preferred", std::nullopt}, kPin, true},
      {"authenticate, required", {"authenticate", "required", std::nullopt}, kPin, true},
      {"authenticate, the key verifies itself", {"authenticate", "preferred", std::nullopt}, kPinAndUv, false},
      {"authenticate, discouraged", {"authenticate", "discouraged", std::nullopt}, kPin, false},
      {"authenticate, discouraged, alwaysUv", {"authenticate", "discouraged", std::nullopt}, pin_always, true},
      {"any other operation authenticates", {"Register", "discouraged", "required"}, pin_rk, false},
      {"register, discouraged both, waived", {"register", "discouraged", "discouraged"}, pin_waived, false},
      {"register, discouraged both, not waived", {"register", "discouraged", "discouraged"}, kPin, true},
      {"register, rk preferred on an rk key", {"register", "discouraged", "preferred"}, pin_rk_waived, true},
      {"register, rk required on an rk key", {"register", "discouraged", "required"}, pin_rk_waived, true},
      {"register, rk wanted on a key without rk", {"register", "discouraged", "required"}, pin_waived, false},
      {"register, no residentKey given", {"register", "discouraged", std::nullopt}, pin_rk_waived, false},
      {"register, uv preferred, waived", {"register", "preferred", "discouraged"}, pin_waived, true},
      {"register, alwaysUv, waived", {"register", "discouraged", "discouraged"}, pin_always_waived, true},
      {"register, the key verifies itself", {"register", "required", "required"}, OptionFlags{.uv = true, .client_pin = true, .rk = true}, false},
      {"register, discouraged, verifying key not waived", {"register", "discouraged", "discouraged"}, kPinAndUv, true},
      {"PIN change due and needed", {"authenticate", "required", std::nullopt}, kPinChangeDue, texts::kForcePinChange},
      {"PIN change due, not needed", {"authenticate", "discouraged", std::nullopt}, kPinChangeDue, false},
  };
  for (const Case& c : cases) {
    const auto needed = qvd::fido::playground_pin_needed(c.request, c.key);
    // get_if returns a pointer to the expected bool, or null when the row expects a text. The
    // pointer must be followed to compare the value, since it is also non-null for an expected
    // false.
    if (const bool* expected = std::get_if<bool>(&c.expected)) {
      ASSERT_TRUE(needed.ok()) << c.name << ": " << needed.error();
      EXPECT_EQ(*needed, *expected) << c.name;
    } else {
      ASSERT_FALSE(needed.ok()) << c.name;
      EXPECT_EQ(needed.error(), std::get<std::string_view>(c.expected)) << c.name;
    }
  }
}

}  // namespace
