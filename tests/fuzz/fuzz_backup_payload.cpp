// Fuzzes the reader of an opened backup's payload. The quick reader agrees with the strict one
// wherever it answers; the strict reader places every failure; every payload that reads writes
// and reads back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "ledger/backup_payload.hpp"
#include "ledger/key_store_quick_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto strict = zo::ledger::deserialize_backup_payload_strictly(text);
  if (const auto quick = zo::ledger::read_backup_payload_quickly(text)) {
    FUZZ_CHECK(strict.ok() && *strict == *quick);
  }
  if (!strict) {
    FUZZ_CHECK(strict.error().find(" at line ") != std::string::npos);
    return 0;
  }
  const auto written = zo::ledger::serialize_backup_payload(*strict);
  FUZZ_CHECK(written.ok());
  const auto read_back = zo::ledger::deserialize_backup_payload(*written);
  FUZZ_CHECK(read_back.ok() && *read_back == *strict);
  return 0;
}
