// Entering the connected key into the ledger under a new anchor credential, or, when the key
// already holds one of the ledger's anchors, answering the record it belongs to. The family also
// holds re-registration (reregister_key.cpp).

#include <string>
#include <vector>

#include "app_log/operation_result.hpp"
#include "device/fetch_device_info.hpp"
#include "ledger/anchor_ids.hpp"
#include "ledger/anchor_registration.hpp"
#include "ledger/commands/record_arguments.hpp"
#include "ledger/commands/reregister_key.hpp"
#include "ledger/custom_field_entries.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/last_connected.hpp"
#include "ledger/product_name.hpp"
#include "ledger/record_identification.hpp"
#include "ledger/record_stamps.hpp"
#include "ledger/record_store.hpp"
#include "qvd/ledger_anchor.hpp"

namespace zo::ledger {
namespace {

using pipeline::CommandArgs;
using pipeline::TaskBody;

constexpr std::string_view kAlreadyRegistered = "このセキュリティキーは既にキー管理に登録されています。";

// What the screen sent, not yet checked against the template. Without custom_fields the record
// starts from the template's defaults alone.
struct Registration {
  RecordUserData data;
  qvd::OptionalPin pin;
  std::optional<CustomFieldValues> custom_fields;
  bool allow_touch_only = false;
};

// Finding the key already in the ledger is a successful answer with the flag set, so the screen
// still receives the record.
struct RegisterKeyResult {
  RegisteredKeyRecord record;
  bool is_already_registered = false;
};

qvd::Json to_json(const RegisterKeyResult& result) {
  // The ledger:: prefix picks the conversion of the record, not this function of the same name.
  return qvd::Json{{"record", ledger::to_json(result.record)}, {"isAlreadyRegistered", result.is_already_registered}};
}

// The reading order decides which failure is reported when several arguments are bad.
qvd::Result<Registration> read_registration(CommandArgs& args) {
  auto data = read_user_data(args);
  if (!data) return data.failure();
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  auto custom_fields = read_custom_fields(args);
  if (!custom_fields) return custom_fields.failure();
  auto allow_touch_only = args.optional_boolean("allowTouchOnly");
  if (!allow_touch_only) return allow_touch_only.failure();
  // A missing allowTouchOnly counts as false, so the caller has to ask for it expressly.
  return Registration{std::move(*data), std::move(*pin), std::move(*custom_fields), allow_touch_only->value_or(false)};
}

RegisteredKeyRecord new_record(RecordUserData data, std::string id, const qvd::ByteString& anchor,
                               const device::DeviceInfoDto& info, CustomFieldValues custom_fields) {
  // Read once, so that the registration, connection and edit times of a new record are identical.
  const std::string now = ledger_now();
  return RegisteredKeyRecord{
      .id = std::move(id),
      .credential_id = anchor_hex(anchor),
      .protocol = info.protocol,
      .rp_id = std::string(qvd::ledger_anchor_rp_id()),
      .nickname = std::move(data.nickname),
      .color_tag = std::move(data.color_tag),
      .memo = std::move(data.memo),
      .tags = std::move(data.tags),
      .product_name = resolve_product_name(*mds::process_mds_service(), info),
      .aaguid = info.aaguid,
      .registered_at = now,
      .last_connected_at = now,
      .updated_at = now,
      .custom_fields = std::move(custom_fields),
  };
}

// The key holds one of the `known` anchors: the record it belongs to, stamped as seen now. Without
// a record that can be told for certain, nothing is written.
qvd::Result<RegisterKeyResult> already_registered(const LedgerCommandEnv& env,
                                                  const std::vector<RegisteredKeyRecord>& records,
                                                  const std::vector<qvd::ByteString>& known, bool u2f,
                                                  const qvd::OptionalPin& pin) {
  // The same known list and protocol kind that the registration attempt used are asked about
  // again, this time to learn whose anchor it is. If no record comes back, here or from the stamp
  // below, the caller gets the general text and not the cause.
  auto found = find_record_by_identify(env.client, records, known, u2f, pin);
  if (!found) return qvd::fail(std::string(kAlreadyRegistered));
  app_log::info(app_log::targets::commands, "The key is already registered in the ledger");
  // A record deleted while the key was asked is not brought back.
  auto stamped = stamp_last_connected(env.data_folder, std::move(*found));
  if (!stamped) return qvd::fail(std::string(kAlreadyRegistered));
  return RegisterKeyResult{std::move(*stamped), true};
}

// Works from the cheapest refusal to the lasting change: the template and the values are checked
// before the key is asked for anything, and the record is built only once the key has given its
// new anchor. Keep that order, or a mistyped field would be reported only after a credential had
// been made on the key.
qvd::Result<RegisterKeyResult> register_key_blocking(const LedgerCommandEnv& env, Registration registration) {
  auto ledger_template = load_ledger_template(env.data_folder);
  if (!ledger_template) return ledger_template.failure();
  // Defaults go in before the check, so they pass the same rules as typed values and a required
  // field with a default may be left blank. For example, a required field with default "A" that
  // was sent as " " is checked as "A". A new record has no earlier values to keep, hence the empty
  // last argument.
  auto custom_fields = validate_custom_fields(
      *ledger_template, apply_custom_field_defaults(ledger_template->fields, registration.custom_fields), {});
  if (!custom_fields) return custom_fields.failure();
  // An unreadable ledger counts as empty here; storing the record reports it.
  auto loaded = load_key_store(env.data_folder);
  const std::vector<RegisteredKeyRecord> records = loaded ? std::move(*loaded) : std::vector<RegisteredKeyRecord>();
  auto info = device::fetch_device_info(env.client);
  if (!info) return info.failure();
  // The connected key's protocol selects which of the ledger's anchors are collected, and the same
  // flag later guides the search for the owner.
  const bool u2f = is_u2f_protocol(info->protocol);
  const std::vector<qvd::ByteString> known = collect_anchor_credentials(records, u2f);
  auto anchor = register_anchor_credential(env.client, *info, known, registration.pin, registration.allow_touch_only);
  if (!anchor) {
    // This one error is not final: it means that the key holds a known anchor, so the path turns
    // to finding its record. Any other error ends the registration.
    if (!is_already_registered_error(anchor.error())) return anchor.failure();
    return already_registered(env, records, known, u2f, registration.pin);
  }
  // The id is made only now, so the paths that end earlier never use one up.
  auto id = new_record_id();
  if (!id) return id.failure();
  auto stored = upsert_key_record(env.data_folder, new_record(std::move(registration.data), std::move(*id), *anchor,
                                                              *info, std::move(*custom_fields)));
  if (!stored) return stored.failure();
  // Answers the record as the store returned it, not the one handed in.
  return RegisterKeyResult{std::move(*stored), false};
}

qvd::Result<TaskBody> register_key(CommandArgs& args, const LedgerCommandEnv& env) {
  auto registration = read_registration(args);
  if (!registration) return registration.failure();
  // The registration is owned by the body, while env is referenced and has to outlive it. The
  // lambda is not mutable, so the by-value parameter receives a copy and the captured one stays
  // whole.
  return TaskBody([&env, registration = std::move(*registration)]() -> qvd::Result<qvd::Json> {
    auto result = app_log::log_operation_result("Register key to ledger", register_key_blocking(env, registration));
    if (!result) return result.failure();
    return to_json(*result);
  });
}

}  // namespace

// Declares both ways of putting an anchor into the ledger. The names and kinds have to agree with
// what read_registration and read_reregistration ask for.
void add_registration_commands(std::vector<LedgerCommand>& table) {
  namespace arg = pipeline::arg;
  table.push_back(
      {"register_key",
       {arg::text("nickname"), arg::text("colorTag"), arg::text("memo"), arg::text_list("tags"),
        arg::optional_secret("pin"), arg::optional_object("customFields"), arg::optional_boolean("allowTouchOnly")},
       register_key});
  // Unlike allowTouchOnly above, allowModelMismatch is declared as required, so the caller always
  // states it.
  table.push_back({"reregister_key",
                   {arg::text("recordId"), arg::optional_secret("pin"), arg::boolean("allowModelMismatch")},
                   reregister_key});
}

}  // namespace zo::ledger
