/*
 * Turns a JSON file into the credentials a key starts with: read_passkey_file checks the array,
 * passkey_from builds one credential per entry, and the first bad entry fails the whole read.
 */
#include "softkey_server/passkey_file.hpp"

#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace softkey_server {
namespace {

std::optional<std::string> text_member(const nlohmann::json& entry, const char* name) {
  const auto found = entry.find(name);
  // A member of another type counts as absent, so a numeric userName is ignored and not refused.
  if (found == entry.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

qvd::Result<softkey::ResidentCredential> passkey_from(const nlohmann::json& entry, std::size_t position) {
  const std::string where = "passkey " + std::to_string(position + 1);
  if (!entry.is_object()) return qvd::fail(where + " is not an object");
  softkey::ResidentCredential credential;
  const std::optional<std::string> rp_id = text_member(entry, "rpId");
  if (!rp_id || rp_id->empty()) return qvd::fail(where + " has no rpId text");
  credential.rp_id = *rp_id;
  credential.rp_name = text_member(entry, "rpName");
  credential.user_name = text_member(entry, "userName");
  credential.user_display_name = text_member(entry, "userDisplayName");
  // An entry without a userName gets its position counted from 1, so the second becomes "user-2".
  const std::string handle = credential.user_name.value_or("user-" + std::to_string(position + 1));
  credential.user_id.assign(handle.begin(), handle.end());
  return credential;
}

}  // namespace

qvd::Result<std::vector<softkey::ResidentCredential>> read_passkey_file(const std::filesystem::path& file) {
  std::ifstream stream(file);
  if (!stream) return qvd::fail("cannot read " + file.string());
  // With exceptions turned off, malformed text gives a discarded value, which is no array and so
  // fails the next check.
  const nlohmann::json document = nlohmann::json::parse(stream, nullptr, false);
  if (!document.is_array()) return qvd::fail(file.string() + " is not a JSON array");
  std::vector<softkey::ResidentCredential> passkeys;
  for (std::size_t position = 0; position < document.size(); ++position) {
    auto passkey = passkey_from(document[position], position);
    if (!passkey) return passkey.failure();
    passkeys.push_back(std::move(*passkey));
  }
  return passkeys;
}

}  // namespace softkey_server
