/*
 * Reads the device service's JSON answers into the secret and key types used for backups. Shape
 * and length are checked before elements are indexed, and every failure comes back as text that
 * gains its position on the way up. A byte of 256 at index 3 of the output, for instance, is
 * reported as "element 2: at index 3: " and the reason.
 */
#include "ledger/backup_secret_reply.hpp"

#include <fmt/format.h>

#include "device/readers/anchors.hpp"
#include "support/json_read.hpp"

namespace zo::ledger {
namespace {

// The messages in read_backup_secret spell this number out, so they must change along with it.
constexpr std::size_t kTupleElements = 5;

// Exactly 32 byte values into `out`.
qvd::Result<void> read_32_bytes(const qvd::Json& value, std::span<std::uint8_t, 32> out) {
  if (!value.is_array()) return qvd::fail(json_read::invalid_type(value, "an array of 32 bytes"));
  if (value.size() != out.size()) {
    return qvd::fail(fmt::format("invalid length {}, expected an array of 32 bytes", value.size()));
  }
  // Bytes land in the caller's buffer as they are read, so a failure midway leaves it partly
  // filled; both readers then return the failure and not the buffer.
  for (std::size_t index = 0; index < out.size(); ++index) {
    auto byte = json_read::unsigned_integer(value[index], 0xFF);
    if (!byte) return qvd::fail(fmt::format("at index {}: {}", index, byte.error()));
    out[index] = static_cast<std::uint8_t>(*byte);
  }
  return {};
}

template <class T>
qvd::Result<T> element(std::size_t index, qvd::Result<T> read) {
  if (!read) return qvd::fail(fmt::format("element {}: {}", index, read.error()));
  return read;
}

}  // namespace

qvd::Result<BackupSecret> read_backup_secret(const qvd::Json& reply) {
  if (!reply.is_array()) return qvd::fail(json_read::invalid_type(reply, "a tuple of 5 elements"));
  if (reply.size() != kTupleElements) {
    return qvd::fail(fmt::format("invalid length {}, expected a tuple of 5 elements", reply.size()));
  }
  BackupSecret secret;
  auto credential_id = element(0, device::readers::byte_string(reply[0]));
  if (!credential_id) return credential_id.failure();
  secret.credential_id = std::move(*credential_id);
  // The salt is filled in place, and the fixed-size span lets this compile only while
  // kBackupSaltBytes is 32.
  if (auto salt = element(1, read_32_bytes(reply[1], secret.salt)); !salt) return salt.failure();
  if (auto key = element(2, read_32_bytes(reply[2], secret.key.bytes())); !key) return key.failure();
  auto product_name = element(3, json_read::text(reply[3]));
  if (!product_name) return product_name.failure();
  secret.product_name = std::move(*product_name);
  auto aaguid = element(4, json_read::text(reply[4]));
  if (!aaguid) return aaguid.failure();
  secret.aaguid = std::move(*aaguid);
  return secret;
}

qvd::Result<BackupKey> read_restored_key(const qvd::Json& reply) {
  BackupKey key;
  if (auto read = read_32_bytes(reply, key.bytes()); !read) return read.failure();
  return key;
}

}  // namespace zo::ledger
