#include "platform/save_dialog_options.hpp"

#include <cctype>
#include <string_view>

namespace zo::platform {
namespace {

// One {name, extensions} entry, or nothing when it has another shape.
std::optional<FileFilter> read_filter(const qvd::Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto name = entry.find("name");
  const auto extensions = entry.find("extensions");
  if (name == entry.end() || !name->is_string()) return std::nullopt;
  if (extensions == entry.end() || !extensions->is_array()) return std::nullopt;
  FileFilter filter{name->get<std::string>(), {}};
  for (const qvd::Json& extension : *extensions) {
    if (!extension.is_string()) return std::nullopt;
    filter.extensions.push_back(extension.get<std::string>());
  }
  return filter;
}

qvd::Result<std::vector<FileFilter>> read_filters(pipeline::CommandArgs& args) {
  const std::optional<qvd::Json> filters = args.optional_value("filters", kFileFiltersShape);
  std::vector<FileFilter> read;
  if (!filters) return read;
  if (!filters->is_array()) return args.rejection("filters", kFileFiltersShape);
  for (const qvd::Json& entry : *filters) {
    std::optional<FileFilter> filter = read_filter(entry);
    if (!filter) return args.rejection("filters", kFileFiltersShape);
    read.push_back(std::move(*filter));
  }
  return read;
}

}  // namespace

qvd::Result<SaveDialogOptions> read_save_dialog_options(pipeline::CommandArgs& args) {
  if (!args.holds_object()) return args.rejection("args", "an object");
  auto title = args.optional_text("title");
  if (!title) return title.failure();
  auto default_path = args.optional_text("defaultPath");
  if (!default_path) return default_path.failure();
  auto filters = read_filters(args);
  if (!filters) return filters.failure();
  return SaveDialogOptions{std::move(*title), std::move(*default_path), std::move(*filters)};
}

DialogStart dialog_start(const std::string& default_path) {
  const std::size_t slash = default_path.find_last_of('/');
  if (slash == std::string::npos) {
    if (default_path.empty()) return {};
    return {std::nullopt, default_path};
  }
  DialogStart start;
  if (default_path.starts_with('/')) start.folder = slash == 0 ? "/" : default_path.substr(0, slash);
  if (slash + 1 < default_path.size()) start.file_name = default_path.substr(slash + 1);
  return start;
}

std::string extension_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (const unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

}  // namespace zo::platform
