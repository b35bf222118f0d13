#include "platform/instance_id.hpp"

#include <glib.h>

#include <memory>

namespace zo::platform {
namespace {

// Enough of the folder's hash that two profiles of one user never meet; a bus name element
// may not start with a digit, hence the letter in front. GLib's own SHA-256, which has no way
// to fail that OpenSSL's has (a provider that is not there).
std::string profile_suffix(const std::filesystem::path& data_folder) {
  const std::string& text = data_folder.native();
  const std::unique_ptr<gchar, decltype(&g_free)> digest(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()), text.size()),
      g_free);
  return ".p" + std::string(digest.get(), 16);
}

// One folder, however it is written ("a//b/./c/"), is one profile.
std::filesystem::path plain_form(const std::filesystem::path& folder) {
  std::filesystem::path normal = folder.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

std::string instance_id(std::string_view identifier, const std::filesystem::path& data_folder,
                        const std::filesystem::path& default_data_home) {
  const std::filesystem::path folder = plain_form(data_folder);
  if (folder == plain_form(default_data_home / identifier)) return std::string(identifier);
  return std::string(identifier) + profile_suffix(folder);
}

}  // namespace zo::platform
