// The commands of the subsystems not in this build yet: ledger and backup, diagnostics and
// developer tools. Their arguments are read and checked as the page will send
// them, so the page meets the same rejections it will meet later; the body answers
// kNotImplementedText.

#include <utility>
#include <vector>

#include "pipeline/not_implemented.hpp"
#include "startup/command_table.hpp"

namespace zo {
namespace {

// One value for each reader of CommandArgs that the table below needs; read_arg maps each to its
// reader. A new value needs a case there, or its argument would pass unread.
enum class Kind { text, optional_text, secret, optional_secret, boolean, optional_boolean, text_list, record, optional_object };

// One expected argument. Both names are views, and the plan keeps them as long as the table row
// exists, so they must point at static storage, as the string literals below do.
struct Arg {
  std::string_view key;
  Kind kind;
  std::string_view record_name = {};  // for Kind::record
};

// Reads one argument only to learn whether it is acceptable; the value is dropped and just the
// failure is kept.
qvd::Result<void> read_arg(CommandArgs& args, const Arg& arg) {
  // Generic because the readers return results of different types, while the switch needs a single
  // type that says pass or fail.
  const auto checked = [](const auto& read) -> qvd::Result<void> {
    if (!read) return read.failure();
    return {};
  };
  switch (arg.kind) {
    case Kind::text:
      return checked(args.text(arg.key));
    case Kind::optional_text:
      return checked(args.optional_text(arg.key));
    case Kind::secret:
      return checked(args.secret(arg.key));
    case Kind::optional_secret:
      return checked(args.optional_secret(arg.key));
    case Kind::boolean:
      return checked(args.boolean(arg.key));
    case Kind::optional_boolean:
      return checked(args.optional_boolean(arg.key));
    case Kind::text_list:
      return checked(args.text_list(arg.key));
    case Kind::record:
      return checked(args.record(arg.key, arg.record_name));
    case Kind::optional_object:
      return checked(args.optional_object(arg.key));
  }
  // The cases above cover the whole enumeration and each returns, so this only gives the function
  // an end for the compiler.
  return {};
}

// Builds a plan that owns its argument list and checks it anew on every call. With an empty list
// the loop does nothing and the call goes straight to the body.
CommandPlan not_implemented(std::vector<Arg> expected) {
  return [expected = std::move(expected)](CommandArgs& args, const CommandEnv&) -> qvd::Result<CommandBody> {
    // List order decides which rejection the page sees. For import_backup_password, a call with
    // both arguments unusable is rejected for backupContent, and password is not looked at.
    for (const Arg& arg : expected) {
      if (qvd::Result<void> read = read_arg(args, arg); !read) return read.failure();
    }
    // The failure sits in the body rather than in the plan, so a call with good arguments takes
    // the full path through the blocking pool, as a working command does.
    return CommandBody([]() -> qvd::Result<qvd::Json> { return qvd::fail(std::string(kNotImplementedText)); });
  };
}

}  // namespace

void add_unbuilt_commands(std::vector<TaskCommand>& table) {
  // The list is taken by value and moved on into the plan, so each row ends up owning its own.
  const auto add = [&](std::string_view name, std::vector<Arg> args) {
    table.push_back({name, not_implemented(std::move(args))});
  };
  // Key ledger and backup.
  add("get_registered_keys", {});
  // The keys must match the page's spelling exactly, since they are handed to the readers as they
  // stand.
  add("register_key", {{"nickname", Kind::text},
                       {"colorTag", Kind::text},
                       {"memo", Kind::text},
                       {"tags", Kind::text_list},
                       {"pin", Kind::optional_secret},
                       {"customFields", Kind::optional_object},
                       {"allowTouchOnly", Kind::optional_boolean}});
  add("reregister_key", {{"recordId", Kind::text}, {"pin", Kind::optional_secret}, {"allowModelMismatch", Kind::boolean}});
  add("identify_connected_key", {{"pin", Kind::optional_secret}});
  add("identify_connected_key_silent", {});
  add("update_key_memo", {{"id", Kind::text},
                          {"nickname", Kind::text},
                          {"colorTag", Kind::text},
                          {"memo", Kind::text},
                          {"tags", Kind::text_list},
                          {"customFields", Kind::optional_object}});
  add("delete_registered_key", {{"id", Kind::text}});
  add("export_backup_password", {{"password", Kind::secret}});
  add("export_backup_hmac", {{"pin", Kind::optional_secret}});
  add("inspect_backup_file", {{"backupContent", Kind::text}});
  add("import_backup_password", {{"backupContent", Kind::text}, {"password", Kind::secret}});
  add("import_backup_hmac", {{"backupContent", Kind::text}, {"pin", Kind::optional_secret}});
  add("save_backup_file", {{"filePath", Kind::text}, {"content", Kind::text}});
  add("get_ledger_template", {});
  // The third value names the record type and is passed to args.record; it matters only for
  // Kind::record and stays empty elsewhere.
  add("save_ledger_template", {{"template", Kind::record, "LedgerTemplate"}});
  add("export_ledger_csv",
      {{"filePath", Kind::text}, {"headers", Kind::text_list}, {"labels", Kind::record, "CsvLabels"}});
  // Diagnostics and developer tools.
  add("run_health_check", {{"pin", Kind::optional_secret}, {"registeredRecordId", Kind::optional_text}});
  add("playground_register", {{"request", Kind::record, "PlaygroundRegisterRequest"}});
  add("playground_authenticate", {{"request", Kind::record, "PlaygroundAuthenticateRequest"}});
  add("playground_pin_requirement", {{"request", Kind::record, "PlaygroundPinCheckRequest"}});
  add("execute_ctap_command", {{"request", Kind::record, "CtapCommandRequest"}});
  add("dev_read_file_text", {{"path", Kind::text}});
  add("dev_parse_jwt", {{"jwt", Kind::text}});
  add("dev_encode_cbor", {{"json", Kind::text}, {"format", Kind::optional_text}});
  // Each argument is checked by itself; no rule here ties input to hex.
  add("dev_decode_cbor", {{"input", Kind::optional_text}, {"hex", Kind::optional_text}, {"format", Kind::optional_text}});
}

}  // namespace zo
