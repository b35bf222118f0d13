// Fuzzes the reader of backup files up to the secret: the envelope, the inspection and the
// decoding of its byte members. The quick reader agrees with the strict one wherever it answers;
// every failure of the envelope is placed in the text; every envelope that reads writes and
// reads back the same; a byte member that decodes is the one text the encoder writes for its
// bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_check.hpp"
#include "ledger/backup_envelope.hpp"
#include "ledger/backup_import.hpp"
#include "ledger/key_store_quick_reader.hpp"
#include "support/base64.hpp"

namespace {

using zo::support::Base64Alphabet;

void check_member(const std::string& text) {
  const auto decoded = zo::support::decode_base64_checked<std::vector<std::uint8_t>>(text, Base64Alphabet::url);
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&decoded)) {
    FUZZ_CHECK(zo::support::encode_base64url(*bytes) == text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto envelope = zo::ledger::deserialize_backup_envelope(text);
  if (const auto quick = zo::ledger::read_backup_envelope_quickly(text)) {
    const auto strict = zo::ledger::deserialize_backup_envelope_strictly(text);
    FUZZ_CHECK(strict.ok() && *strict == *quick);
  }
  const auto inspected = zo::ledger::inspect_backup_file(text);
  FUZZ_CHECK(inspected.ok() == (envelope.ok() && envelope->format == zo::ledger::kBackupFormat));
  if (!envelope) {
    FUZZ_CHECK(envelope.error().find(" at line ") != std::string::npos || size > zo::ledger::kMaxBackupFileBytes);
    return 0;
  }
  for (const std::string& member : {envelope->encryption.salt, envelope->encryption.nonce, envelope->payload}) {
    check_member(member);
  }
  if (envelope->encryption.credential_id) check_member(*envelope->encryption.credential_id);
  const auto written = zo::ledger::serialize_backup_envelope(*envelope);
  FUZZ_CHECK(written.ok());
  const auto read_back = zo::ledger::deserialize_backup_envelope(*written);
  FUZZ_CHECK(read_back.ok() && *read_back == *envelope);
  return 0;
}
