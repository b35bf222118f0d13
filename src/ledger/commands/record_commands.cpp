// The ledger's records: the list in ledger order, an edit of one record's user data, and a
// deletion, which touches only the file, never the key.

#include <string>
#include <vector>

#include "app_log/operation_result.hpp"
#include "ledger/commands/record_arguments.hpp"
#include "ledger/custom_field_entries.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_commands.hpp"
#include "ledger/record_stamps.hpp"
#include "ledger/record_store.hpp"

namespace zo::ledger {
namespace {

using pipeline::CommandArgs;
using pipeline::TaskBody;
using pipeline::WrittenJson;
using pipeline::WrittenTaskBody;
namespace arg = pipeline::arg;

constexpr std::string_view kRecordNotFound = "指定されたキーが見つかりません。";

// An edit replaces nickname, colour tag, memo and tags as a whole; only the custom fields can be
// left out.
struct RecordEdit {
  std::string id;
  RecordUserData data;
  std::optional<CustomFieldValues> custom_fields;  // none: the stored values stay
};

// Reads every argument before the task body exists, so a bad one is answered without the ledger
// being opened.
qvd::Result<RecordEdit> read_edit(CommandArgs& args) {
  auto id = args.text("id");
  if (!id) return id.failure();
  auto data = read_user_data(args);
  if (!data) return data.failure();
  auto custom_fields = read_custom_fields(args);
  if (!custom_fields) return custom_fields.failure();
  return RecordEdit{std::move(*id), std::move(*data), std::move(*custom_fields)};
}

// The edit on the record as stored now; the template is read only when values were given.
qvd::Result<void> apply_edit(const RecordEdit& edit, RegisteredKeyRecord& record, const LedgerFiles& files) {
  // The only steps that can fail come first. A refused value therefore returns while the record is
  // still exactly as it was loaded.
  if (edit.custom_fields) {
    auto ledger_template = files.load_ledger_template();
    if (!ledger_template) return ledger_template.failure();
    // The stored values go in as the existing ones, so those of archived fields survive the edit.
    // An active field left out of a given object loses its value: an empty object clears them all,
    // unless a required field refuses it.
    auto values = validate_custom_fields(*ledger_template, *edit.custom_fields, record.custom_fields);
    if (!values) return values.failure();
    record.custom_fields = std::move(*values);
  }
  record.nickname = edit.data.nickname;
  record.color_tag = edit.data.color_tag;
  record.memo = edit.data.memo;
  record.tags = edit.data.tags;
  // Only the edit time moves; the registration and last-connection times stay.
  record.updated_at = ledger_now();
  return {};
}

// Runs the edit inside change_key_record, which hands over the stored record, so the edit builds
// on current data and not on what the screen last showed.
qvd::Result<qvd::Json> update_key_memo_blocking(const DataFolder& data_folder, const RecordEdit& edit) {
  auto changed = change_key_record(data_folder, edit.id, [&](RegisteredKeyRecord& record, const LedgerFiles& files) {
    return apply_edit(edit, record, files);
  });
  // Two different misses: a failed change carries its own error, while success without a record
  // means that no record has this id.
  if (!changed) return changed.failure();
  if (!*changed) return qvd::fail(std::string(kRecordNotFound));
  return to_json(**changed);
}

// The whole ledger is the largest answer of all, so it is written straight from the records.
qvd::Result<WrittenTaskBody> get_registered_keys(CommandArgs&, const LedgerCommandEnv& env) {
  // The ledger is loaded when the body runs, not when it is planned. The body holds env by
  // reference, so env has to outlive it.
  return WrittenTaskBody([&env]() -> qvd::Result<WrittenJson> {
    auto records = app_log::log_operation_failure("Load key ledger", load_key_store(env.data_folder));
    if (!records) return records.failure();
    auto text = write_record_list_json(*records);
    if (!text) return text.failure();
    return WrittenJson{std::move(*text)};
  });
}

qvd::Result<TaskBody> update_key_memo(CommandArgs& args, const LedgerCommandEnv& env) {
  auto edit = read_edit(args);
  if (!edit) return edit.failure();
  // The edit moves into the body because args belongs to the planning call; env is only
  // referenced.
  return TaskBody([&env, edit = std::move(*edit)] {
    return app_log::log_operation_result("Update key details", update_key_memo_blocking(env.data_folder, edit));
  });
}

qvd::Result<TaskBody> delete_registered_key(CommandArgs& args, const LedgerCommandEnv& env) {
  auto id = args.text("id");
  if (!id) return id.failure();
  return TaskBody([&env, id = std::move(*id)]() -> qvd::Result<qvd::Json> {
    auto removed = app_log::log_operation_result("Delete key from ledger", remove_key_records(env.data_folder, id));
    if (!removed) return removed.failure();
    // The removal's own answer goes back as JSON; unlike the edit, an id without a record is not
    // turned into an error here.
    return qvd::Json(*removed);
  });
}

}  // namespace

// The names and kinds declared here are the ones the handlers read, so a change to one side needs
// the same change on the other.
void add_record_commands(std::vector<LedgerCommand>& table) {
  table.push_back({"get_registered_keys", {}, get_registered_keys});
  table.push_back({"update_key_memo",
                   {arg::text("id"), arg::text("nickname"), arg::text("colorTag"), arg::text("memo"),
                    arg::text_list("tags"), arg::optional_object("customFields")},
                   update_key_memo});
  table.push_back({"delete_registered_key", {arg::text("id")}, delete_registered_key});
}

}  // namespace zo::ledger
