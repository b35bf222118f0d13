#include "ledger/anchor_ids.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include <optional>

namespace zo::ledger {
namespace {

std::optional<qvd::ByteString> decoded(const std::string& hex) {
  // The decoder reads up to the first NUL, which is no digit.
  if (hex.find('\0') != std::string::npos) return std::nullopt;
  // One byte more than the text can hold, so that the buffer is never null (a null buffer only
  // asks for the length, unchecked).
  qvd::ByteString bytes(hex.size() / 2 + 1);
  std::size_t length = 0;
  // No separator between the bytes; an odd count or any other character fails.
  if (OPENSSL_hexstr2buf_ex(bytes.data(), bytes.size(), &length, hex.c_str(), '\0') != 1) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace

bool is_u2f_protocol(std::string_view protocol) { return protocol == "u2f"; }

std::string anchor_hex(std::span<const std::uint8_t> bytes) { return fmt::format("{:02x}", fmt::join(bytes, "")); }

std::vector<qvd::ByteString> collect_anchor_credentials(const std::vector<RegisteredKeyRecord>& records, bool u2f) {
  std::vector<qvd::ByteString> anchors;
  for (const RegisteredKeyRecord& record : records) {
    if (is_u2f_protocol(record.protocol) != u2f) continue;
    if (auto bytes = decoded(record.credential_id)) anchors.push_back(std::move(*bytes));
  }
  return anchors;
}

}  // namespace zo::ledger
