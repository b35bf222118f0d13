// Fuzzes the readers of metadata JSON: the strict JSON layer itself, the verified BLOB's
// payload, the stored cache (mds.json) and the lookups that read the stored files.
//
// Input: the first byte chooses what the rest is.
//   0  any JSON text, read by the strict layer into both DOM kinds, which must agree; every
//      object of the text is then read as a record by each accessor, and every failure must
//      say where it lies.
//   1  a BLOB payload: what reads becomes a cache, which must write and read back unchanged.
//   2  an mds.json: what reads must write and read back unchanged.
//   3  both stored files at once (mds.json, and the BLOB mds.jwt carrying the text as its
//      payload), looked up by every AAGUID the text names, as the device information and the
//      developer tools do.

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/strict_json.hpp"
#include "mds/aaguid.hpp"
#include "mds/cache_build.hpp"
#include "mds/cache_file.hpp"
#include "mds/lookup.hpp"
#include "mds/payload.hpp"
#include "mds/raw_lookup.hpp"
#include "mds/record_fields.hpp"
#include "mds/service.hpp"
#include "qvd/json.hpp"

namespace {

using namespace std::chrono_literals;
namespace sj = zo::strict_json;

constexpr std::chrono::system_clock::time_point kFetchedAt = std::chrono::sys_days{std::chrono::year{2025} / 6 / 1} + 9h;
constexpr std::size_t kMaxLookups = 8;
constexpr std::size_t kMaxRecords = 24;

void check(bool condition) {
  if (!condition) std::abort();
}

void check_placed(const qvd::Failure& failure) {
  const std::string& text = failure.text;
  check(text.find(" at line ") != std::string::npos && text.find(" column ") != std::string::npos);
}

template <class Outcome>
void check_read(const Outcome& outcome) {
  if (!outcome) check_placed(outcome.failure());
}

// Reads the value at `at` as a record that knows the object's first few member names, with
// each accessor, then does the same for the values inside it. Every placed failure reads the
// text again, so only the first `budget` values are read.
template <class JsonType>
void read_records(const sj::Document<JsonType>& doc, const JsonType& value, const sj::Pointer& at,
                  std::size_t& budget) {
  if (budget == 0) return;
  --budget;
  if (value.is_array()) {
    for (std::size_t index = 0; index < value.size(); ++index) read_records(doc, value[index], at / index, budget);
    return;
  }
  if (!value.is_object()) {
    check_read(sj::RecordReader<JsonType>::open(doc, value, at, "struct Fuzz", {}));
    return;
  }
  std::vector<std::string> names;
  for (const auto& [name, member] : value.items()) {
    if (names.size() == 3) break;
    names.push_back(name);
  }
  names.resize(3);  // an absent name ("") too, when the object has fewer members
  const auto record = sj::RecordReader<JsonType>::open(doc, value, at, "struct Fuzz", {names[0], names[1], names[2]});
  if (!record) {
    check_placed(record.failure());
  } else {
    for (const std::string& name : names) {
      check_read(record->text(name));
      check_read(record->text_or(name, "fallback"));
      check_read(record->optional_text(name));
      check_read(record->unsigned_integer(name));
      check_read(record->optional_unsigned_integer(name, 255));
      check_placed(record->missing(name));
      check_placed(record->wrong_type(name, "a fuzz value"));
    }
  }
  for (const auto& [name, member] : value.items()) read_records(doc, member, at / name, budget);
}

void fuzz_strict_json(std::string_view text) {
  const auto sorted = sj::Document<nlohmann::json>::parse(text);
  const auto ordered = sj::Document<qvd::Json>::parse(text);
  check(sorted.ok() == ordered.ok());
  if (!sorted) {
    check_placed(sorted.failure());
    check(sorted.error() == ordered.error());
    return;
  }
  check(sorted->repeated().size() == ordered->repeated().size());
  check(nlohmann::json(ordered->root()) == sorted->root());
  for (const sj::RepeatedMember& repeated : sorted->repeated()) {
    check_placed(sorted->fail_repeated(repeated.object, repeated.name));
  }
  std::size_t sorted_budget = kMaxRecords;
  read_records(*sorted, sorted->root(), sj::Pointer(), sorted_budget);
  std::size_t ordered_budget = kMaxRecords;
  read_records(*ordered, ordered->root(), sj::Pointer(), ordered_budget);
}

// Whatever the cache holds came from JSON, so it is valid UTF-8 and must write; what is written
// must read back as the same cache.
void check_cache_round_trip(const zo::mds::MdsCache& cache) {
  const auto written = zo::mds::write_mds_cache(cache);
  check(written.ok());
  const auto read_back = zo::mds::read_mds_cache(*written);
  check(read_back.ok() && *read_back == cache);
  for (const auto& [key, entry] : cache.entries) {
    static_cast<void>(zo::mds::to_json(zo::mds::describe_entry(entry)).dump());
  }
}

void fuzz_payload(std::string_view text) {
  auto payload = zo::mds::read_raw_payload(text);
  if (!payload) {
    check_placed(payload.failure());
    return;
  }
  check_cache_round_trip(zo::mds::build_mds_cache(std::move(*payload), kFetchedAt));
}

void fuzz_cache(std::string_view text) {
  const auto cache = zo::mds::read_mds_cache(text);
  if (!cache) {
    check_placed(cache.failure());
    return;
  }
  check_cache_round_trip(*cache);
}

// Where the data folder goes: in memory where the system offers it, since every input of this
// kind rewrites both files, and on a disk file system each rewrite of a truncated file is
// flushed when it is closed.
std::filesystem::path scratch_root() {
  if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// A data folder of this process's own, removed when the fuzzer exits.
const std::filesystem::path& data_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (scratch_root() / "fuzz_mds_payload.XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr);
    return std::filesystem::path(pattern);
  }();
  // Registered after the path is made, so it runs before the path is destroyed.
  static const int removal = std::atexit([] { std::filesystem::remove_all(data_folder()); });
  static_cast<void>(removal);
  return folder;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out));
}

std::string base64url(std::string_view bytes) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<std::uint8_t>(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += kAlphabet[(bits >> count) & 0x3F];
    }
  }
  if (count > 0) text += kAlphabet[(bits << (6 - count)) & 0x3F];
  return text;
}

// The AAGUIDs the text names: entries[].aaguid of a payload and the keys of a cache's entries.
std::vector<std::string> named_aaguids(std::string_view text) {
  std::vector<std::string> aaguids{"ee882879-721c-4913-9775-3dfcce97072a"};
  const auto doc = zo::mds::ReadDocument::parse(text);
  if (!doc || !doc->root().is_object()) return aaguids;
  const auto entries = doc->root().find("entries");
  if (entries == doc->root().end()) return aaguids;
  if (entries->is_object()) {
    for (const auto& [key, entry] : entries->items()) aaguids.push_back(key);
  } else if (entries->is_array()) {
    for (const auto& entry : *entries) {
      const auto aaguid = entry.is_object() ? entry.find("aaguid") : entry.end();
      if (aaguid != entry.end() && aaguid->is_string()) aaguids.push_back(aaguid->get<std::string>());
    }
  }
  if (aaguids.size() > kMaxLookups) aaguids.resize(kMaxLookups);
  return aaguids;
}

void fuzz_stored_files(std::string_view text) {
  const std::filesystem::path& folder = data_folder();
  write_file(folder / "mds.json", text);
  write_file(folder / "mds.jwt", "eyJhbGciOiJFUzI1NiJ9." + base64url(text) + ".c2lnbmF0dXJl\n");
  zo::mds::MdsService service(zo::mds::MdsServiceTools{
      .data_folder = [&]() -> qvd::Result<std::filesystem::path> { return folder; },
      .download = {},
      .verify = {},
      .now = {},
  });
  // The lookup through the stored file must answer what the cache read directly says.
  const auto direct = zo::mds::read_mds_cache(text);
  for (const std::string& aaguid : named_aaguids(text)) {
    const zo::mds::MdsCacheEntry* expected = nullptr;
    if (const auto key = zo::mds::normalize_aaguid(aaguid); direct && key) {
      const auto entry = direct->entries.find(*key);
      if (entry != direct->entries.end()) expected = &entry->second;
    }
    const auto found = zo::mds::lookup_mds_entry(service, aaguid);
    check(found.has_value() == (expected != nullptr));
    if (found) {
      check(*found == zo::mds::describe_entry(*expected));
      static_cast<void>(zo::mds::to_json(*found).dump());
    }
    static_cast<void>(zo::mds::lookup_mds_raw(service, aaguid).dump());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      fuzz_strict_json(text);
      break;
    case 1:
      fuzz_payload(text);
      break;
    case 2:
      fuzz_cache(text);
      break;
    default:
      fuzz_stored_files(text);
      break;
  }
  return 0;
}
