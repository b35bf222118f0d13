// The key ledger's costs on a ledger of 10,000 records (about 10 MB of keys.json, each record
// with tags, a memo and five custom fields), in a folder on the disk: loading it, and listing
// it, one edit and one delete as the page meets them (the command's arguments read, its body
// run, its answer written as the message the window hands to the page; an edit and a delete
// are each a read, a change and a write of the whole file, flushed to the disk), and the CSV
// export (the load, the text and the file written and flushed), beside the floor of a bare
// nlohmann parse and write of the same file; and a password backup of the ledger, exported and
// imported (merged into the same ledger), beside the key derivation alone, which both include.
// After the runs, the figures are printed once more in milliseconds, the backups' also without
// the key derivation.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "bench/millisecond_reporter.hpp"
#include "device/client.hpp"
#include "ledger/backup_cipher.hpp"
#include "ledger/backup_export.hpp"
#include "ledger/backup_import.hpp"
#include "ledger/commands/export_csv.hpp"
#include "ledger/key_store_reader.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_commands.hpp"
#include "ledger/ledger_files.hpp"
#include "pipeline/task_answer.hpp"
#include "platform/bridge_message.hpp"
#include "qvd/clock.hpp"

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

// The template of the five custom fields the records hold, one of them archived.
LedgerTemplate realistic_template() {
  return LedgerTemplate{
      .version = 1,
      .updated_at = std::nullopt,
      .fields = {CustomFieldDef{.id = "0f3e-department", .label = "Department"},
                 CustomFieldDef{.id = "1a2b-asset-number", .label = "Asset", .field_type = CustomFieldType::number},
                 CustomFieldDef{.id = "2c3d-delivered", .label = "Delivered", .field_type = CustomFieldType::date},
                 CustomFieldDef{.id = "3d4e-site", .label = "Site", .archived = true},
                 CustomFieldDef{.id = "4e5f-spare", .label = "Spare", .field_type = CustomFieldType::checkbox}}};
}

struct Ledger {
  Ledger() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ledger_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    for (int index = 0; index < kRecords; ++index) records.push_back(realistic_record(index));
    text = *write_key_store_json(KeyStoreFile{1, records});
    restore();
    if (!write_ledger_template(data_folder, realistic_template()).ok()) std::abort();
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

// The message the page receives for the ledger command `name`: what the window's bridge
// hands over once the task has answered. No device request is made.
std::string page_message(std::string_view name, qvd::Json args) {
  static zo::device::DeviceClient client(
      [](qvd::ServiceRequest, qvd::EventSink) -> qvd::ServiceAnswer { std::abort(); }, qvd::system_clock());
  const LedgerCommandEnv env{client, ledger().data_folder};
  const auto& table = ledger_commands();
  const auto command =
      std::find_if(table.begin(), table.end(), [&](const LedgerCommand& entry) { return entry.spec.name == name; });
  zo::pipeline::CommandArgs command_args(name, std::move(args));
  std::string message;
  const zo::pipeline::Reply reply(
      [&message](zo::pipeline::ReplyOutcome outcome) { message = zo::platform::reply_envelope_text(outcome); });
  const auto run = [&](const auto& plan) {
    if constexpr (!std::is_same_v<std::decay_t<decltype(plan)>, LedgerCommand::MainPlan>) {
      auto body = plan(command_args, env);
      if (!body) std::abort();
      zo::pipeline::answer_task(command->spec.answer, zo::JobOutcome{std::optional((*body)()), {}}, reply);
    }
  };
  std::visit(run, command->plan);
  return message;
}

void expect_success(benchmark::State& state, const std::string& message) {
  if (!message.starts_with(R"({"ok":true,)")) state.SkipWithError(message.substr(0, 200).c_str());
}

void BM_List(benchmark::State& state) {
  for (auto _ : state) {
    const std::string message = page_message("get_registered_keys", qvd::Json::object());
    expect_success(state, message);
    benchmark::DoNotOptimize(message);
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

// An edit of one record in the middle of the ledger, as the record form sends it.
void BM_EditOne(benchmark::State& state) {
  const RegisteredKeyRecord& record = ledger().records[kRecords / 2];
  int edit = 0;
  for (auto _ : state) {
    const std::string message = page_message("update_key_memo", {{"id", record.id},
                                                                 {"nickname", record.nickname},
                                                                 {"colorTag", record.color_tag},
                                                                 {"memo", "edit " + std::to_string(++edit)},
                                                                 {"tags", record.tags}});
    expect_success(state, message);
  }
  report_size(state);
}

void BM_DeleteOne(benchmark::State& state) {
  const std::string id = ledger().records[kRecords / 2].id;
  for (auto _ : state) {
    state.PauseTiming();
    ledger().restore();
    state.ResumeTiming();
    const std::string message = page_message("delete_registered_key", {{"id", id}});
    if (message != R"({"ok":true,"value":true})") state.SkipWithError(message.substr(0, 200).c_str());
  }
  ledger().restore();
  report_size(state);
}

// The ledger as the export's text, from records already loaded.
void BM_CsvText(benchmark::State& state) {
  const CsvLabels labels{"Yes", "No", " (removed)"};
  const std::vector<std::string> headers(kCsvFixedColumns, "Header");
  const LedgerTemplate fields = realistic_template();
  for (auto _ : state) benchmark::DoNotOptimize(ledger_csv_text(ledger().records, fields, headers, labels));
  report_size(state);
}

// What export_ledger_csv does: the load of both files, the text, the file written and flushed.
void BM_ExportCsv(benchmark::State& state) {
  zo::platform::UserFileGrants grants;
  const CsvExport request{(ledger().root / "ledger.csv").string(), std::vector<std::string>(kCsvFixedColumns, "Header"),
                          CsvLabels{"Yes", "No", " (removed)"}};
  grants.allow_writing(request.file_path);
  for (auto _ : state) {
    auto written = export_ledger_csv_blocking(ledger().data_folder, grants, request);
    if (!written) state.SkipWithError(written.error().c_str());
  }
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
BENCHMARK(BM_CsvText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupKeyDerivation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupExportPassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupImportPassword)->Unit(benchmark::kMillisecond);

void print_summary(const MillisecondReporter& reporter) {
  std::printf("\nkeys.json of %d records, %.2f MB (goal: load, list, edit, delete, CSV export each at most 100 ms):\n", kRecords,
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
