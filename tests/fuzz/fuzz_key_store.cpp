// Fuzzes the readers of keys.json. The quick reader must agree with the strict one wherever it
// answers; the strict reader places every failure; and every ledger that reads writes and reads
// back as the same records, its text then written again byte for byte; its records listed as
// get_registered_keys answers them are the JSON writer's text of their values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "ledger/key_store_quick_reader.hpp"
#include "ledger/key_store_reader.hpp"
#include "ledger/key_store_writer.hpp"

namespace {

using zo::ledger::KeyStoreFile;

void check_round_trip(const KeyStoreFile& file) {
  const auto written = zo::ledger::write_key_store_json(file.keys);
  FUZZ_CHECK(written.ok());
  const auto read_back = zo::ledger::read_key_store_json(*written);
  FUZZ_CHECK(read_back.ok() && read_back->version == 1 && read_back->keys == file.keys);
  const auto written_again = zo::ledger::write_key_store_json(read_back->keys);
  FUZZ_CHECK(written_again.ok() && *written_again == *written);
}

void check_list_answer(const KeyStoreFile& file) {
  qvd::Json values = qvd::Json::array();
  for (const auto& record : file.keys) values.push_back(zo::ledger::to_json(record));
  const auto listed = zo::ledger::write_record_list_json(file.keys);
  FUZZ_CHECK(listed.ok() && *listed == values.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto strict = zo::ledger::read_key_store_json_strictly(text);
  if (const auto quick = zo::ledger::read_key_store_quickly(text)) {
    FUZZ_CHECK(strict.ok() && strict->version == quick->version && strict->keys == quick->keys);
  }
  if (!strict) {
    FUZZ_CHECK(strict.error().find(" at line ") != std::string::npos);
    return 0;
  }
  check_round_trip(*strict);
  check_list_answer(*strict);
  return 0;
}
