#include "commands/chosen_file.hpp"

#include "qvd/text.hpp"
#include "support/atomic_file.hpp"

namespace zo::commands {

std::string_view refusal_reason(ChosenFileRefusal refusal) {
  switch (refusal) {
    case ChosenFileRefusal::control_character: return "パスに制御文字が含まれています";
    case ChosenFileRefusal::not_chosen: return "保存ダイアログで選ばれた場所ではありません";
  }
  return "";
}

std::variant<ChosenFile, ChosenFileRefusal> ChosenFile::claim(platform::UserFileGrants& grants, std::string path) {
  if (qvd::has_control_characters(path)) return ChosenFileRefusal::control_character;
  if (!grants.may_write(path)) return ChosenFileRefusal::not_chosen;
  return ChosenFile(grants, std::move(path));
}

qvd::Result<void> ChosenFile::write(std::span<const std::uint8_t> bytes) const {
  qvd::Result<void> written = support::write_file_atomically(path_, bytes, support::LinkAtTarget::replace);
  if (written.ok()) grants_->record_written(path_);
  return written;
}

}  // namespace zo::commands
