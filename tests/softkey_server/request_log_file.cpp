/*
 * Writes the key's received requests as one JSON array, building each entry from the command byte
 * and, for a decodable makeCredential, two members of its parameter map.
 */
#include "softkey_server/request_log_file.hpp"

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fido/hex_text.hpp"

namespace softkey_server {
namespace {

constexpr std::uint8_t kMakeCredential = 0x01;

nlohmann::json request_entry(const softkey::CtapRequest& request) {
  nlohmann::json entry{{"command", request.command}};
  const auto decoded = request.decoded();
  // Other commands, and a makeCredential whose body does not decode, are logged with the command
  // alone.
  if (request.command != kMakeCredential || !decoded) return entry;
  if (const auto* hash = decoded->find(1); hash && hash->as_bytes()) entry["clientDataHash"] = qvd::fido::to_hex(*hash->as_bytes());
  const auto* excluded = decoded->find(5);
  entry["excludeList"] = excluded && excluded->as_array() ? excluded->as_array()->size() : 0;
  return entry;
}

}  // namespace

qvd::Result<void> write_request_log(const std::filesystem::path& file, const std::vector<softkey::CtapRequest>& log) {
  nlohmann::json entries = nlohmann::json::array();
  for (const softkey::CtapRequest& request : log) entries.push_back(request_entry(request));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << entries.dump();
  // Closing flushes the buffer, so a failed write shows in the stream state tested next.
  out.close();
  if (!out) return qvd::fail("cannot write " + file.string());
  return {};
}

}  // namespace softkey_server
