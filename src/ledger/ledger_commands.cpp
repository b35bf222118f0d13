#include "ledger/ledger_commands.hpp"

#include "pipeline/not_implemented.hpp"

namespace zo::ledger {

const std::vector<LedgerCommand>& ledger_commands() {
  using pipeline::not_implemented;
  namespace arg = pipeline::arg;
  static const std::vector<LedgerCommand> table = {
      not_implemented("get_registered_keys", {}),
      not_implemented("register_key",
                      {arg::text("nickname"), arg::text("colorTag"), arg::text("memo"), arg::text_list("tags"),
                       arg::optional_secret("pin"), arg::optional_object("customFields"),
                       arg::optional_boolean("allowTouchOnly")}),
      not_implemented("reregister_key",
                      {arg::text("recordId"), arg::optional_secret("pin"), arg::boolean("allowModelMismatch")}),
      not_implemented("identify_connected_key", {arg::optional_secret("pin")}),
      not_implemented("identify_connected_key_silent", {}),
      not_implemented("update_key_memo",
                      {arg::text("id"), arg::text("nickname"), arg::text("colorTag"), arg::text("memo"),
                       arg::text_list("tags"), arg::optional_object("customFields")}),
      not_implemented("delete_registered_key", {arg::text("id")}),
      not_implemented("export_backup_password", {arg::secret("password")}),
      not_implemented("export_backup_hmac", {arg::optional_secret("pin")}),
      not_implemented("inspect_backup_file", {arg::text("backupContent")}),
      not_implemented("import_backup_password", {arg::text("backupContent"), arg::secret("password")}),
      not_implemented("import_backup_hmac", {arg::text("backupContent"), arg::optional_secret("pin")}),
      not_implemented("save_backup_file", {arg::text("filePath"), arg::text("content")}),
      not_implemented("export_ledger_csv",
                      {arg::text("filePath"), arg::text_list("headers"), arg::record("labels", "struct CsvLabels")}),
  };
  return table;
}

}  // namespace zo::ledger
