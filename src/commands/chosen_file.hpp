#pragma once
// Writing a file where the user chose in the save dialog: the one way every command that saves
// for the user (the certificate's PDF now; CSV exports and backups later) reaches the disk. The
// path must be one the dialog answered in this run, so an injected script cannot write where
// the user did not choose, and must hold no control character, since a NUL would cut it short
// and the bytes would land in another file. A file once written may be revealed.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/user_file_grants.hpp"
#include "qvd/result.hpp"

namespace zo::commands {

enum class ChosenFileRefusal {
  control_character,  // the path holds a NUL or another control character
  not_chosen,         // the save dialog did not answer this path in this run
};

// Why, as the save commands put it after their lead-in: "パスに制御文字が含まれています" or
// "保存ダイアログで選ばれた場所ではありません".
std::string_view refusal_reason(ChosenFileRefusal refusal);

class ChosenFile {
 public:
  // The file at `path`, or why it may not be written.
  static std::variant<ChosenFile, ChosenFileRefusal> claim(platform::UserFileGrants& grants, std::string path);

  // Replaces the file's content whole (support::write_file_atomically, whose failure text this
  // answers); a new file is the user's alone (0600). A link found at the path is replaced by the
  // file, never followed.
  qvd::Result<void> write(std::span<const std::uint8_t> bytes) const;

  const std::string& path() const { return path_; }

 private:
  ChosenFile(platform::UserFileGrants& grants, std::string path) : grants_(&grants), path_(std::move(path)) {}

  platform::UserFileGrants* grants_;
  std::string path_;
};

}  // namespace zo::commands
