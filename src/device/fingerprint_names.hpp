#pragma once
// The names this computer keeps for fingerprint templates, in fingerprints.json in the
// application data folder: many keys keep no name for a fingerprint, or only a short one. The
// map is keyed by the template id alone (lower-case hexadecimal, as the device service gives it),
// so two keys that report the same id share a name; ids and names are stored as given.
//
// The file: UTF-8 without a byte-order mark, one JSON object of string members, written
//   {
//     "0102": "Thumb",
//     "abcd": "Index"
//   }
// with two spaces before each member and no line feed at the end ("{}" when empty), strings
// escaped as JSON requires and no further (non-ASCII characters as they are), members in the
// order of their ids. Reading takes any member order and any JSON white space around the object;
// an id given twice takes its last name.
//
// Every operation works on the file itself (nothing is kept in memory) and holds the ledger
// files' lock (support/ledger_lock.hpp) while it reads and writes, so that two commands changing
// names at the same time both keep their change. The file is replaced whole through a temporary
// file, so a failed write leaves the old file as it was. Failures are answered, never logged.

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "qvd/result.hpp"

namespace zo::device {

// Where the application data folder is, or why it cannot be told. An empty function knows no
// folder: every operation then fails and nothing is written.
using DataFolder = std::function<qvd::Result<std::filesystem::path>()>;

using FingerprintNameMap = std::map<std::string, std::string>;  // template id -> name

// "<data folder>/fingerprints.json", creating the folder (0700) with its missing parents.
// Fails with "アプリデータディレクトリの取得に失敗しました: {}" or
// "アプリデータディレクトリの作成に失敗しました: {}".
qvd::Result<std::filesystem::path> fingerprint_names_path(const DataFolder& data_folder);

// An absent file is an empty map. Fails with the path's text,
// "fingerprints.json の読み込みに失敗しました: {}" (unreadable, or not UTF-8) or
// "fingerprints.json のパースに失敗しました: {}" (not an object of strings; the reader's
// description with line and column).
qvd::Result<FingerprintNameMap> load_fingerprint_names(const DataFolder& data_folder);

// Set or drop the name of one template id and rewrite the file (created when absent; dropping
// an id without a name writes the file all the same). A file that does not load is left as it
// is, and the load's text answered; a failed write answers
// "fingerprints.json の書き込みに失敗しました: {}", also when the file would grow past its bound
// (support/file_size_limits.hpp: "the file would be larger than {limit} bytes"), which leaves
// it as it was.
qvd::Result<void> save_fingerprint_name(const DataFolder& data_folder, const std::string& template_id,
                                        const std::string& name);
qvd::Result<void> remove_fingerprint_name(const DataFolder& data_folder, const std::string& template_id);

// The file's bytes for `names`.
std::string serialize_fingerprint_names(const FingerprintNameMap& names);

// Replaces the whole file with `names`; a failed write answers "fingerprints.json 書き込み失敗: {}".
qvd::Result<void> write_fingerprint_names(const DataFolder& data_folder, const FingerprintNameMap& names);

// load_fingerprint_names and write_fingerprint_names for a caller that holds the ledger lock
// already (the backup merge, through ledger::LedgerFiles), since the lock is not reentrant.
qvd::Result<FingerprintNameMap> load_fingerprint_names_held(const DataFolder& data_folder);
qvd::Result<void> write_fingerprint_names_held(const DataFolder& data_folder, const FingerprintNameMap& names);

}  // namespace zo::device
