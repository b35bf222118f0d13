// The key ledger's costs on a ledger of 10,000 records (about 9 MB of keys.json, each record
// with tags, a memo and five custom fields), in a folder on the disk: loading it, listing it
// as get_registered_keys answers it, one edit and one delete (each a read, a change and a write
// of the whole file, flushed to the disk), beside the floor of a bare nlohmann parse and write
// of the same file; and a password backup of the ledger, exported and imported (merged into the
// same ledger), beside the key derivation alone, which both include. After the runs, the figures
// are printed once more in milliseconds, the backups' also without the key derivation.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/millisecond_reporter.hpp"
#include "ledger/backup_cipher.hpp"
#include "ledger/backup_export.hpp"
#include "ledger/backup_import.hpp"
#include "ledger/key_store_reader.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_files.hpp"

namespace {

using namespace zo::ledger;

constexpr int kRecords = 10'000;

RegisteredKeyRecord realistic_record(int index) {
  const std::string number = std::to_string(index);
  return RegisteredKeyRecord{
      .id = "0b5f2c1e-8d4a-4f6b-9c3e-" + std::string(12 - number.size(), '0') + number,
      .credential_id = std::string(128, 'a') + number,
      .protocol = index % 10 == 0 ? "u2f" : "ctap2",
      .rp_id = "ledger.zevrin-ostrel.invalid",
      .nickname = "経理部 キー " + number,
      .color_tag = "#3B82F6",
      .memo = "Issued to the accounting team.\nKept in the second drawer of the safe.",
      .tags = {"accounting", "tokyo", "2026"},
      .product_name = "YubiKey 5 NFC",
      .aaguid = "ee882879-721c-4913-9775-3dfcce97072a",
      .registered_at = "2026-01-02T03:04:05.123456700+00:00",
      .last_connected_at = "2026-02-03T04:05:06.123456700+00:00",
      .updated_at = "2026-02-03T04:05:06.123456700+00:00",
      .custom_fields = {{"0f3e-department", "総務部"},
                        {"1a2b-asset-number", 100000.0 + index},
                        {"2c3d-delivered", "2026-01-15"},
                        {"3d4e-site", "Tokyo HQ"},
                        {"4e5f-spare", index % 2 == 0}},
  };
}

struct Ledger {
  Ledger() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ledger_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    for (int index = 0; index < kRecords; ++index) records.push_back(realistic_record(index));
    text = *write_key_store_json(KeyStoreFile{1, records});
    restore();
  }
  ~Ledger() { std::filesystem::remove_all(root); }
  void restore() const {
    if (!save_key_store(data_folder, records).ok()) std::abort();
  }

  std::filesystem::path root;
  DataFolder data_folder = [this]() -> qvd::Result<std::filesystem::path> { return root / "data"; };
  std::vector<RegisteredKeyRecord> records;
  std::string text;
};

const Ledger& ledger() {
  static const Ledger made;
  return made;
}

void report_size(benchmark::State& state) {
  state.counters["keys_json_MB"] = static_cast<double>(ledger().text.size()) / 1e6;
}

void BM_BareNlohmannParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(ledger().text));
  report_size(state);
}

void BM_BareNlohmannWrite(benchmark::State& state) {
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(ledger().text);
  for (auto _ : state) benchmark::DoNotOptimize(parsed.dump(2));
  report_size(state);
}

void BM_ReadKeyStoreJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_key_store_json(ledger().text));
  report_size(state);
}

void BM_WriteKeyStoreJson(benchmark::State& state) {
  const KeyStoreFile file{1, ledger().records};
  for (auto _ : state) benchmark::DoNotOptimize(write_key_store_json(file));
  report_size(state);
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    auto keys = load_key_store(ledger().data_folder);
    if (!keys) state.SkipWithError(keys.error().c_str());
    benchmark::DoNotOptimize(keys);
  }
  report_size(state);
}

// What get_registered_keys does: the load, and the records as the answer's JSON text.
void BM_List(benchmark::State& state) {
  for (auto _ : state) {
    auto keys = load_key_store(ledger().data_folder);
    if (!keys) state.SkipWithError(keys.error().c_str());
    qvd::Json answer = qvd::Json::array();
    for (const RegisteredKeyRecord& key : *keys) answer.push_back(to_json(key));
    benchmark::DoNotOptimize(answer.dump());
  }
  report_size(state);
}

// A save of the whole ledger as it is: the text, the file written and flushed, the rename.
void BM_Save(benchmark::State& state) {
  for (auto _ : state) {
    if (auto saved = save_key_store(ledger().data_folder, ledger().records); !saved) {
      state.SkipWithError(saved.error().c_str());
    }
  }
  report_size(state);
}

// An edit of one record in the middle of the ledger, as update_key_memo makes it.
void BM_EditOne(benchmark::State& state) {
  const std::string id = ledger().records[kRecords / 2].id;
  int edit = 0;
  for (auto _ : state) {
    const LedgerFiles files(ledger().data_folder);
    auto keys = files.load_key_store();
    if (!keys) state.SkipWithError(keys.error().c_str());
    for (RegisteredKeyRecord& key : *keys) {
      if (key.id == id) key.memo = "edit " + std::to_string(++edit);
    }
    if (auto saved = files.save_key_store(*keys); !saved) state.SkipWithError(saved.error().c_str());
  }
  report_size(state);
}

void BM_DeleteOne(benchmark::State& state) {
  const std::string id = ledger().records[kRecords / 2].id;
  for (auto _ : state) {
    state.PauseTiming();
    ledger().restore();
    state.ResumeTiming();
    const LedgerFiles files(ledger().data_folder);
    auto keys = files.load_key_store();
    if (!keys) state.SkipWithError(keys.error().c_str());
    std::erase_if(*keys, [&](const RegisteredKeyRecord& key) { return key.id == id; });
    if (auto saved = files.save_key_store(*keys); !saved) state.SkipWithError(saved.error().c_str());
  }
  ledger().restore();
  report_size(state);
}

constexpr const char* kBackupPassword = "correct horse battery staple";

void BM_BackupKeyDerivation(benchmark::State& state) {
  const std::vector<std::uint8_t> salt(kBackupSaltBytes, 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(derive_password_key(kBackupPassword, salt));
}

void BM_BackupExportPassword(benchmark::State& state) {
  const qvd::SecretText password(kBackupPassword);
  for (auto _ : state) {
    auto file = export_backup_password(ledger().data_folder, password);
    if (!file) state.SkipWithError(file.error().c_str());
    state.counters["backup_MB"] = static_cast<double>(file->size()) / 1e6;
    benchmark::DoNotOptimize(file);
  }
}

// The backup of the whole ledger merged into the same ledger: every record matches.
void BM_BackupImportPassword(benchmark::State& state) {
  const qvd::SecretText password(kBackupPassword);
  const std::string file = *export_backup_password(ledger().data_folder, password);
  for (auto _ : state) {
    auto summary = import_backup_password(ledger().data_folder, file, password);
    if (!summary) state.SkipWithError(summary.error().c_str());
    benchmark::DoNotOptimize(summary);
  }
  ledger().restore();
}

BENCHMARK(BM_BareNlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareNlohmannWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadKeyStoreJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteKeyStoreJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_List)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupKeyDerivation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupExportPassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupImportPassword)->Unit(benchmark::kMillisecond);

void print_summary(const MillisecondReporter& reporter) {
  std::printf("\nkeys.json of %d records, %.2f MB (goal: load, list, edit, delete each at most 100 ms):\n", kRecords,
              static_cast<double>(ledger().text.size()) / 1e6);
  for (const auto& [name, milliseconds] : reporter.milliseconds()) {
    std::printf("  %-24s %7.1f ms\n", name.c_str(), milliseconds);
  }
  const auto& figures = reporter.milliseconds();
  const auto derivation = figures.find("BM_BackupKeyDerivation");
  if (derivation == figures.end()) return;
  std::printf("Password backups beyond the key derivation (goal: export 100 ms, import and merge 200 ms):\n");
  for (const char* name : {"BM_BackupExportPassword", "BM_BackupImportPassword"}) {
    if (const auto found = figures.find(name); found != figures.end()) {
      std::printf("  %-24s %7.1f ms\n", name, found->second - derivation->second);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MillisecondReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_summary(reporter);
  benchmark::Shutdown();
  return 0;
}
