#pragma once
// What the page may ask of the save dialog: {title?, defaultPath?, filters?: [{name,
// extensions: [..]}]}, read strictly so that a wrong shape is refused with a text naming it:
//   "invalid args `{argument}` for command `plugin:dialog|save`: expected {what}".

#include <optional>
#include <string>
#include <vector>

#include "pipeline/command_args.hpp"
#include "qvd/result.hpp"

namespace zo::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot, as the page gives them ("csv")
};

struct SaveDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};

inline constexpr std::string_view kFileFiltersShape = "a list of {name: string, extensions: string[]}";

// Reads title, defaultPath and filters, in this order.
qvd::Result<SaveDialogOptions> read_save_dialog_options(pipeline::CommandArgs& args);

// Where the dialog starts: a default path with a folder part names the folder (when absolute)
// and the file name; a bare name is only the file name.
struct DialogStart {
  std::optional<std::string> folder;
  std::optional<std::string> file_name;
};
DialogStart dialog_start(const std::string& default_path);

// The file-name pattern for one extension, matching any letter case ("csv" → "*.[cC][sS][vV]");
// "*" matches every file.
std::string extension_pattern(const std::string& extension);

}  // namespace zo::platform
