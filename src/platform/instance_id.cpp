#include "platform/instance_id.hpp"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <array>

namespace zo::platform {
namespace {

// Enough of the folder's hash that two profiles of one user never meet; a bus name element
// may not start with a digit, hence the letter in front.
std::string profile_suffix(const std::filesystem::path& data_folder) {
  const std::string& text = data_folder.native();
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  std::string suffix = ".p";
  for (std::size_t i = 0; i < 8; ++i) suffix += fmt::format("{:02x}", digest[i]);
  return suffix;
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
