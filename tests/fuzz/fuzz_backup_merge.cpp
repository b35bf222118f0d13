// Fuzzes the merge of an opened backup into a ledger already on the disk: the local keys.json,
// ledger_template.json and fingerprints.json as the disk holds them, and the backup's payload as
// its reader takes it.
//
// Input: three texts, each a two-byte big-endian length and that many bytes (keys.json, the
// template, the fingerprint names; an empty text is a missing file), then the payload's JSON
// text. A merge that succeeds leaves files that load (the template when it loaded before); its
// counts add up; and when the local
// template was one a save accepts, the merged template is too, so the template editor can always
// save it. A merge that fails leaves a text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "device/fingerprint_names.hpp"
#include "fuzz_check.hpp"
#include "fuzz_folder.hpp"
#include "input_reader.hpp"
#include "ledger/backup_merge.hpp"
#include "ledger/backup_payload.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/template_save.hpp"

namespace {

constexpr const char* kStamp = "2026-01-01T00:00:00+00:00";

void lay_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::remove(path);
  if (text.empty()) return;
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool saves_unchanged(const zo::ledger::DataFolder& data_folder) {
  const auto stored = zo::ledger::load_ledger_template(data_folder);
  return stored.ok() && zo::ledger::next_ledger_template(*stored, stored->fields, kStamp).ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = fuzz::fuzz_folder();
  const zo::ledger::DataFolder data_folder = [&folder]() -> qvd::Result<std::filesystem::path> { return folder; };
  fuzz::InputReader input(data, size);
  for (const char* name : {"keys.json", "ledger_template.json", "fingerprints.json"}) {
    lay_file(folder / name, input.bytes(input.number(2)));
  }
  auto payload = zo::ledger::deserialize_backup_payload(input.bytes(size));
  if (!payload) return 0;
  const bool local_template_loads = zo::ledger::load_ledger_template(data_folder).ok();
  const bool local_template_saves = saves_unchanged(data_folder);

  const auto summary = zo::ledger::merge_backup_payload(data_folder, std::move(*payload));
  if (!summary) {
    FUZZ_CHECK(!summary.error().empty());
    return 0;
  }
  FUZZ_CHECK(summary->imported_keys == summary->added_keys + summary->updated_keys + summary->kept_newer_keys);
  FUZZ_CHECK(zo::ledger::load_key_store(data_folder).ok());
  FUZZ_CHECK(zo::device::load_fingerprint_names(data_folder).ok());
  // A payload without a template leaves the local file as it was, readable or not.
  if (local_template_loads) FUZZ_CHECK(zo::ledger::load_ledger_template(data_folder).ok());
  if (local_template_saves) FUZZ_CHECK(saves_unchanged(data_folder));
  return 0;
}
