/*
 * Reads and rewrites the JSON file of fingerprint names, going back to the file on each call.
 * Changing one name goes through change_names, which finds the path, reads the map, alters it and
 * writes it back under a single lock. Replacing the whole map skips the reading. The plain load
 * and write take the lock and hand over to their _held forms, which take none and rely on the
 * caller holding it.
 */
#include "device/fingerprint_names.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <system_error>

#include "support/ledger_lock.hpp"
#include "qvd/json.hpp"
#include "qvd/text.hpp"
#include "support/atomic_file.hpp"
#include "support/file_size_limits.hpp"
#include "support/private_files.hpp"
#include "support/regular_file_read.hpp"
#include "support/strict_json.hpp"

namespace zo::device {
namespace {

constexpr const char* kFileName = "fingerprints.json";

// All or nothing: a single member that is not a string fails the whole parse. For {"0102": 5} the
// failure is reported at the pointer /0102, and no names are returned.
qvd::Result<FingerprintNameMap> parse_names(std::string_view text) {
  auto doc = strict_json::Document<qvd::Json>::parse(text);
  if (!doc) return doc.failure();
  const qvd::Json& root = doc->root();
  if (!root.is_object()) {
    return doc->fail_after(strict_json::Pointer(),
                           fmt::format("invalid type: {}, expected a map", strict_json::kind_name(root)));
  }
  FingerprintNameMap names;
  for (const auto& [id, name] : root.items()) {
    if (!name.is_string()) {
      return doc->fail_after(strict_json::Pointer() / id,
                             fmt::format("invalid type: {}, expected a string", strict_json::kind_name(name)));
    }
    names[id] = name.get<std::string>();
  }
  return names;
}

qvd::Result<FingerprintNameMap> read_names(const std::filesystem::path& path) {
  auto text = support::read_regular_file(path, support::kMaxFingerprintNamesFileBytes);
  if (!text) return qvd::fail(fmt::format("fingerprints.json の読み込みに失敗しました: {}", text.error()));
  // Two layers: the result above tells whether reading failed, while an empty value inside it
  // means there is no file yet, which counts as no names.
  if (!*text) return FingerprintNameMap();
  // Checked before parsing, so bad bytes are answered as a reading failure with their offset
  // rather than as a parse failure.
  if (const auto invalid = qvd::find_invalid_utf8(**text)) {
    return qvd::fail(fmt::format("fingerprints.json の読み込みに失敗しました: invalid UTF-8 at byte {}", *invalid));
  }
  auto names = parse_names(**text);
  if (!names) return qvd::fail(fmt::format("fingerprints.json のパースに失敗しました: {}", names.error()));
  return names;
}

qvd::Result<void> write_names(const std::filesystem::path& path, const FingerprintNameMap& names) {
  const std::string bytes = serialize_fingerprint_names(names);
  // What could not be read again is not written.
  if (auto fits = support::check_written_size(bytes.size(), support::kMaxFingerprintNamesFileBytes); !fits) {
    return fits;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return support::write_file_atomically(path, std::span(data, bytes.size()), support::LinkAtTarget::write_through);
}

// Load, change one member, write back, all under the lock.
template <class Change>
qvd::Result<void> change_names(const DataFolder& data_folder, Change change) {
  // Held until the function returns. If reading and writing were locked separately, two changes
  // could start from the same map and the later write would drop the earlier one's name.
  const auto lock = support::lock_ledger_files(data_folder);
  auto path = fingerprint_names_path(data_folder);
  if (!path) return path.failure();
  auto names = read_names(*path);
  if (!names) return names.failure();
  change(*names);
  if (auto written = write_names(*path, *names); !written) {
    return qvd::fail(fmt::format("fingerprints.json の書き込みに失敗しました: {}", written.error()));
  }
  return {};
}

std::string json_string(const std::string& text) {
  // Compact output with non-ASCII left as it is. The replace handler turns invalid UTF-8 into
  // U+FFFD, where the default one would throw.
  return qvd::Json(text).dump(-1, ' ', false, qvd::Json::error_handler_t::replace);
}

}  // namespace

qvd::Result<std::filesystem::path> fingerprint_names_path(const DataFolder& data_folder) {
  // Calling an empty std::function would throw, so that case is turned into an ordinary failure
  // first.
  auto folder = data_folder ? data_folder() : qvd::Result<std::filesystem::path>(qvd::fail("no data folder is known"));
  if (!folder) return qvd::fail(fmt::format("アプリデータディレクトリの取得に失敗しました: {}", folder.error()));
  // Runs for loads too, so merely reading the names creates the folder when it is missing.
  if (const std::error_code error = support::create_private_folders(*folder)) {
    return qvd::fail(fmt::format("アプリデータディレクトリの作成に失敗しました: {}", error.message()));
  }
  return *folder / kFileName;
}

qvd::Result<FingerprintNameMap> load_fingerprint_names(const DataFolder& data_folder) {
  const auto lock = support::lock_ledger_files(data_folder);
  return load_fingerprint_names_held(data_folder);
}

qvd::Result<FingerprintNameMap> load_fingerprint_names_held(const DataFolder& data_folder) {
  auto path = fingerprint_names_path(data_folder);
  if (!path) return path.failure();
  return read_names(*path);
}

qvd::Result<void> save_fingerprint_name(const DataFolder& data_folder, const std::string& template_id,
                                        const std::string& name) {
  // Adds the id or overwrites its earlier name. An empty name is stored as well, not treated as a
  // removal.
  return change_names(data_folder, [&](FingerprintNameMap& names) { names[template_id] = name; });
}

qvd::Result<void> remove_fingerprint_name(const DataFolder& data_folder, const std::string& template_id) {
  return change_names(data_folder, [&](FingerprintNameMap& names) { names.erase(template_id); });
}

std::string serialize_fingerprint_names(const FingerprintNameMap& names) {
  if (names.empty()) return "{}";
  std::string out = "{";
  for (const auto& [id, name] : names) {
    // The length is 1 only while `out` holds just the opening brace, so the first member gets no
    // comma. With 0102 and abcd, the comma is added before abcd alone.
    if (out.size() > 1) out += ',';
    out += "\n  " + json_string(id) + ": " + json_string(name);
  }
  return out + "\n}";
}

qvd::Result<void> write_fingerprint_names(const DataFolder& data_folder, const FingerprintNameMap& names) {
  const auto lock = support::lock_ledger_files(data_folder);
  return write_fingerprint_names_held(data_folder, names);
}

// The old file is never read, so unlike a single-name change this also replaces one that does not
// parse. Its failure text differs from change_names' too.
qvd::Result<void> write_fingerprint_names_held(const DataFolder& data_folder, const FingerprintNameMap& names) {
  auto path = fingerprint_names_path(data_folder);
  if (!path) return path.failure();
  if (auto written = write_names(*path, names); !written) {
    return qvd::fail(fmt::format("fingerprints.json 書き込み失敗: {}", written.error()));
  }
  return {};
}

}  // namespace zo::device
