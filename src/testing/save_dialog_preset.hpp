#pragma once
// How a test build's save dialog is answered without a person: the environment variable
// ZEVRIN_TEST_SAVE_DIALOG_ANSWER names the absolute path the dialog answers, at once and
// without being shown, so that end-to-end tests can save. Without it the dialog is shown as in
// the release build, which never reads the variable.

#include <optional>
#include <string>
#include <string_view>

namespace zo::testing {

inline constexpr std::string_view kSaveDialogAnswerVariable = "ZEVRIN_TEST_SAVE_DIALOG_ANSWER";

// The preset answer, when the variable names an absolute path.
std::optional<std::string> preset_save_dialog_answer();

}  // namespace zo::testing
