#include "testing/save_dialog_preset.hpp"

#include <cstdlib>

namespace zo::testing {

std::optional<std::string> preset_save_dialog_answer() {
  const char* answer = std::getenv(std::string(kSaveDialogAnswerVariable).c_str());
  if (answer == nullptr || *answer != '/') return std::nullopt;
  return std::string(answer);
}

}  // namespace zo::testing
