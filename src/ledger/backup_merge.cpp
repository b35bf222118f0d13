/*
 * Merges an opened backup into the local ledger: records, template fields and fingerprint names.
 * The local files are loaded and changed in memory first, with the counts gathered in the summary
 * along the way, and MergeWrites then stores the results one file after another. A failure while
 * loading therefore leaves the disk untouched, while a failure during the writes reports which
 * files were already replaced.
 */
#include "ledger/backup_merge.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_log/app_log.hpp"
#include "ledger/backup_record_merge.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/ledger_text.hpp"
#include "ledger/record_stamps.hpp"
#include "ledger/template_save.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

struct MergedTemplate {
  std::optional<LedgerTemplate> changed;  // none when no field was appended
  std::vector<LeftOutField> left_out;
};

// The local template with the backup's new fields appended, each as a template save would
// store it; a field a save would refuse is left out, so that the editor can save the merged
// template unchanged. The local fields are taken as they are.
MergedTemplate merged_template(LedgerTemplate local, const LedgerTemplate& backup) {
  TemplateFieldChecks accepted(local);
  // The local fields have to be counted in before the loop below, which asks `accepted` about
  // their ids and labels.
  for (const CustomFieldDef& field : local.fields) accepted.count_in(field);
  MergedTemplate merged;
  std::string first_reason;
  bool appended = false;
  for (const CustomFieldDef& field : backup.fields) {
    // A known id is skipped even if the backup's label or settings differ: the local definition
    // stands.
    if (accepted.has_id(field.id)) continue;
    CustomFieldDef copy = field;
    // With a local active field "Owner", a backup field "owner" under another id comes in
    // archived, so no two active fields share a label. This is done before accept, so the check
    // judges the field in the form that will be stored.
    if (accepted.has_active_label(copy.label)) copy.archived = true;
    if (auto checked = accepted.accept(copy); !checked) {
      // Must come before the push_back, because the empty list is what marks the first refusal.
      if (merged.left_out.empty()) first_reason = checked.error();
      merged.left_out.push_back({.id = qvd::quoted_prefix(field.id), .label = qvd::quoted_prefix(field.label)});
      continue;
    }
    local.fields.push_back(std::move(copy));
    appended = true;
  }
  if (!merged.left_out.empty()) {
    app_log::warn(app_log::targets::commands, "{} fields of the backup's template left out, the first with: {}",
                  merged.left_out.size(), first_reason);
  }
  // With nothing appended, `changed` stays empty and the template file is not written, though
  // fields left out are still returned. Otherwise the version rises once per merge, not per field:
  // version 4 with three new fields becomes 5.
  if (!appended) return merged;
  local.version += 1;
  local.updated_at = ledger_now();
  merged.changed = std::move(local);
  return merged;
}

// Lays the backup's names over the local ones; how many ids were not named before.
std::uint64_t lay_names_over(device::FingerprintNameMap& names, const device::FingerprintNameMap& backup) {
  std::uint64_t new_ids = 0;
  for (const auto& [id, name] : backup) {
    // insert_or_assign answers true only for a new id. Local ids A and B with backup ids B and C
    // give 1: B takes the backup's name, C is added, A stays.
    if (names.insert_or_assign(id, name).second) ++new_ids;
  }
  return new_ids;
}

// Writes in order, stopping at the first failure, whose text then names what was written.
class MergeWrites {
 public:
  explicit MergeWrites(const LedgerFiles& files) : files_(files) {}

  qvd::Result<void> write(const std::optional<LedgerTemplate>& ledger_template,
                          const std::vector<RegisteredKeyRecord>& keys, const device::FingerprintNameMap& names) {
    if (ledger_template) {
      if (auto written = files_.write_ledger_template(*ledger_template); !written) return after_written(written);
      written_.push_back("ledger_template.json");
    }
    if (auto written = files_.save_key_store(keys, KeyStoreWording::backup_merge); !written) {
      return after_written(written);
    }
    written_.push_back("keys.json");
    // The last write, so its name is not recorded: no later failure could mention it.
    if (auto written = files_.write_fingerprint_names(names); !written) return after_written(written);
    return {};
  }

 private:
  qvd::Result<void> after_written(const qvd::Result<void>& failed) const {
    // With nothing written yet the failure is passed on unchanged, for example when keys.json
    // fails and there was no template to write.
    if (written_.empty()) return failed;
    return qvd::fail(fmt::format("{} (書き込み済み: {})", failed.error(), fmt::join(written_, ", ")));
  }

  // Held by reference, so the LedgerFiles must outlive this object.
  const LedgerFiles& files_;
  std::vector<std::string> written_;
};

qvd::Json left_out_json(const std::vector<LeftOutField>& fields) {
  qvd::Json named = qvd::Json::array();
  for (const LeftOutField& field : fields) named.push_back({{"id", field.id}, {"label", field.label}});
  return named;
}

}  // namespace

qvd::Json to_json(const BackupImportSummary& summary) {
  return {{"importedKeysCount", summary.imported_keys},
          {"addedKeysCount", summary.added_keys},
          {"updatedKeysCount", summary.updated_keys},
          {"keptNewerKeysCount", summary.kept_newer_keys},
          {"importedFingerprintsCount", summary.imported_fingerprints},
          {"leftOutTemplateFields", left_out_json(summary.left_out_template_fields)}};
}

qvd::Result<BackupImportSummary> merge_backup_payload(const DataFolder& data_folder, BackupPayload payload) {
  const LedgerFiles files(data_folder);
  auto keys = files.load_key_store();
  if (!keys) return keys.failure();
  auto names = files.load_fingerprint_names();
  if (!names) return names.failure();

  // The count is taken here because the next line moves the records out of the payload.
  BackupImportSummary summary{.imported_keys = payload.keys.size()};
  const RecordMergeCounts counts = merge_records(*keys, std::move(payload.keys));
  summary.added_keys = counts.added;
  summary.updated_keys = counts.updated;
  summary.kept_newer_keys = counts.kept_newer;

  MergedTemplate new_template;
  // The local template is loaded only when the backup brings one, so an unreadable local template
  // does not block a backup without it.
  if (payload.ledger_template) {
    auto local = files.load_ledger_template();
    if (!local) return local.failure();
    new_template = merged_template(std::move(*local), *payload.ledger_template);
    summary.left_out_template_fields = std::move(new_template.left_out);
  }
  summary.imported_fingerprints = lay_names_over(*names, payload.fingerprint_names);

  // The records and names are written even if the merge changed nothing in them; only the template
  // write is conditional.
  if (auto written = MergeWrites(files).write(new_template.changed, *keys, *names); !written) return written.failure();
  return summary;
}

qvd::Result<BackupImportSummary> log_backup_import_result(std::string_view operation,
                                                          qvd::Result<BackupImportSummary> result) {
  if (result) {
    app_log::info(app_log::targets::commands,
                  "{} succeeded (keys: {} added, {} updated, {} kept newer; fingerprint names: {})", operation,
                  result->added_keys, result->updated_keys, result->kept_newer_keys, result->imported_fingerprints);
  } else {
    app_log::warn(app_log::targets::commands, "{} failed: {}", operation, result.error());
  }
  return result;
}

}  // namespace zo::ledger
