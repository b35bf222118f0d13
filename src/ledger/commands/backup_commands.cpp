// Encrypted backups of the ledger: export with a password or a security key, inspection, the two
// imports, and saving an export's text where the user chose. Each body runs on the blocking pool;
// the password and the PIN are read as secrets, wiped when the body ends.

#include "ledger/backup_envelope.hpp"
#include "ledger/backup_export.hpp"
#include "ledger/backup_file_save.hpp"
#include "ledger/backup_import.hpp"
#include "ledger/ledger_commands.hpp"
#include "platform/bridge_message.hpp"
#include "platform/user_file_grants.hpp"
#include "support/file_size_limits.hpp"

namespace zo::ledger {
namespace {

// The page sends a backup's whole text in one message, as a JSON string: every character of the
// envelope's head escaped at worst, and room for the message's other members.
static_assert(kMaxBackupFileBytes + 6 * support::kBackupEnvelopeHeadBytes + 64 * 1024 <=
                  platform::kMaxCommandMessageBytes,
              "a backup the import accepts must fit into one command message");

using pipeline::CommandArgs;
using pipeline::TaskBody;
namespace arg = pipeline::arg;

template <class T>
qvd::Result<qvd::Json> as_json(qvd::Result<T> result) {
  if (!result) return result.failure();
  return qvd::Json(std::move(*result));
}

qvd::Result<qvd::Json> summary_json(const qvd::Result<BackupImportSummary>& summary) {
  if (!summary) return summary.failure();
  return to_json(*summary);
}

qvd::Result<TaskBody> export_password_command(CommandArgs& args, const LedgerCommandEnv& env) {
  auto password = args.secret("password");
  if (!password) return password.failure();
  return TaskBody([&env, password = std::move(*password)] {
    return as_json(export_backup_password(env.data_folder, password));
  });
}

qvd::Result<TaskBody> export_hmac_command(CommandArgs& args, const LedgerCommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  return TaskBody([&env, pin = std::move(*pin)] { return as_json(export_backup_hmac(env.data_folder, env.client, pin)); });
}

qvd::Result<TaskBody> inspect_command(CommandArgs& args, const LedgerCommandEnv&) {
  auto content = args.text("backupContent");
  if (!content) return content.failure();
  return TaskBody([content = std::move(*content)] { return inspect_backup_file(content); });
}

qvd::Result<TaskBody> import_password_command(CommandArgs& args, const LedgerCommandEnv& env) {
  auto content = args.text("backupContent");
  if (!content) return content.failure();
  auto password = args.secret("password");
  if (!password) return password.failure();
  return TaskBody([&env, content = std::move(*content), password = std::move(*password)] {
    return summary_json(import_backup_password(env.data_folder, content, password));
  });
}

qvd::Result<TaskBody> import_hmac_command(CommandArgs& args, const LedgerCommandEnv& env) {
  auto content = args.text("backupContent");
  if (!content) return content.failure();
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  return TaskBody([&env, content = std::move(*content), pin = std::move(*pin)] {
    return summary_json(import_backup_hmac(env.data_folder, env.client, content, pin));
  });
}

qvd::Result<TaskBody> save_command(CommandArgs& args, const LedgerCommandEnv&) {
  auto file_path = args.text("filePath");
  if (!file_path) return file_path.failure();
  auto content = args.text("content");
  if (!content) return content.failure();
  return TaskBody([file_path = std::move(*file_path), content = std::move(*content)] {
    return save_backup_file(platform::process_user_file_grants(), file_path, content);
  });
}

}  // namespace

void add_backup_commands(std::vector<LedgerCommand>& table) {
  table.push_back({"export_backup_password", {arg::secret("password")}, export_password_command});
  table.push_back({"export_backup_hmac", {arg::optional_secret("pin")}, export_hmac_command});
  table.push_back({"inspect_backup_file", {arg::text("backupContent")}, inspect_command});
  table.push_back(
      {"import_backup_password", {arg::text("backupContent"), arg::secret("password")}, import_password_command});
  table.push_back(
      {"import_backup_hmac", {arg::text("backupContent"), arg::optional_secret("pin")}, import_hmac_command});
  table.push_back({"save_backup_file", {arg::text("filePath"), arg::text("content")}, save_command});
}

}  // namespace zo::ledger
