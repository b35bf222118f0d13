// Putting a new anchor credential of the connected key into an existing record, after a factory
// reset destroyed the old one (or for a replacement key of the same model). The record keeps its
// identity and the user's data; only the anchor, the model and the times change.

#include "ledger/commands/reregister_key.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_log/operation_result.hpp"
#include "device/fetch_device_info.hpp"
#include "ledger/anchor_ids.hpp"
#include "ledger/anchor_registration.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/model_check.hpp"
#include "ledger/product_name.hpp"
#include "ledger/record_identification.hpp"
#include "ledger/record_stamps.hpp"
#include "ledger/record_store.hpp"
#include "qvd/ledger_anchor.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

constexpr std::string_view kRecordNotFound = "RECORD_NOT_FOUND: 指定されたキーが見つかりません。";
constexpr std::string_view kProtocolMismatch =
    "REREGISTER_PROTOCOL_MISMATCH: 接続中のキーと登録済みのキーの種類 (FIDO2 / U2F) が異なるため、再登録できません。";
constexpr std::string_view kModelMismatch =
    "REREGISTER_MODEL_MISMATCH: 接続中のキーは、登録済みのキーとは別の機種です。";
constexpr std::string_view kAlreadyRegistered =
    "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。";

struct ReRegistration {
  std::string record_id;
  qvd::OptionalPin pin;
  bool allow_model_mismatch = false;
};

qvd::Result<ReRegistration> read_reregistration(pipeline::CommandArgs& args) {
  auto record_id = args.text("recordId");
  if (!record_id) return record_id.failure();
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  auto allow_model_mismatch = args.boolean("allowModelMismatch");
  if (!allow_model_mismatch) return allow_model_mismatch.failure();
  return ReRegistration{std::move(*record_id), std::move(*pin), *allow_model_mismatch};
}

// The key holds one of the ledger's anchors: which record it already answers for, named by id so
// that the screen can show the record. Nothing is written.
qvd::Failure already_registered(device::DeviceClient& client, const ReRegistration& request,
                                const std::vector<RegisteredKeyRecord>& records,
                                const std::vector<qvd::ByteString>& known, bool u2f) {
  const auto owner = find_record_by_identify(client, records, known, u2f, request.pin);
  if (!owner) return qvd::fail(std::string(kAlreadyRegistered));
  const std::string id = qvd::quoted_prefix(owner->id);
  if (owner->id == request.record_id) {
    return qvd::fail(fmt::format(
        "REREGISTER_NOT_NEEDED:{}: このキーは既にこのレコードとして照合できるため、再登録の必要はありません。", id));
  }
  return qvd::fail(fmt::format("REREGISTER_OTHER_RECORD:{}: このキーは別のレコードとして登録されています。", id));
}

// The record as stored now with the key's new anchor and model; the user's data stays as it is.
qvd::Result<RegisteredKeyRecord> store_new_anchor(const DataFolder& data_folder, const std::string& record_id,
                                                  const qvd::ByteString& anchor, const device::DeviceInfoDto& info) {
  const std::string product_name = resolve_product_name(*mds::process_mds_service(), info);
  const std::string now = ledger_now();
  auto stored = change_key_record(data_folder, record_id, [&](RegisteredKeyRecord& record, const LedgerFiles&) {
    record.credential_id = anchor_hex(anchor);
    record.protocol = info.protocol;
    record.rp_id = std::string(qvd::ledger_anchor_rp_id());
    record.product_name = product_name;
    record.aaguid = info.aaguid;
    record.last_connected_at = now;
    record.updated_at = now;
    return qvd::Result<void>();
  });
  if (!stored) return stored.failure();
  // Deleted while the key was asked: not brought back.
  if (!*stored) return qvd::fail(std::string(kRecordNotFound));
  return std::move(**stored);
}

qvd::Result<RegisteredKeyRecord> reregister_key_blocking(const LedgerCommandEnv& env, const ReRegistration& request) {
  auto records = load_key_store(env.data_folder);
  if (!records) return records.failure();
  const auto target = std::find_if(records->begin(), records->end(),
                                   [&](const RegisteredKeyRecord& record) { return record.id == request.record_id; });
  if (target == records->end()) return qvd::fail(std::string(kRecordNotFound));
  auto info = device::fetch_device_info(env.client);
  if (!info) return info.failure();
  const bool u2f = is_u2f_protocol(info->protocol);
  if (u2f != is_u2f_protocol(target->protocol)) return qvd::fail(std::string(kProtocolMismatch));
  if (!request.allow_model_mismatch && aaguids_differ(target->aaguid, info->aaguid)) {
    return qvd::fail(std::string(kModelMismatch));
  }
  const std::vector<qvd::ByteString> known = collect_anchor_credentials(*records, u2f);
  auto anchor = register_anchor_credential(env.client, *info, known, request.pin, false);
  if (!anchor) {
    if (!is_already_registered_error(anchor.error())) return anchor.failure();
    return already_registered(env.client, request, *records, known, u2f);
  }
  return store_new_anchor(env.data_folder, request.record_id, *anchor, *info);
}

}  // namespace

qvd::Result<pipeline::TaskBody> reregister_key(pipeline::CommandArgs& args, const LedgerCommandEnv& env) {
  auto request = read_reregistration(args);
  if (!request) return request.failure();
  return pipeline::TaskBody([&env, request = std::move(*request)]() -> qvd::Result<qvd::Json> {
    auto record = app_log::log_operation_result("Re-register key", reregister_key_blocking(env, request));
    if (!record) return record.failure();
    return to_json(*record);
  });
}

}  // namespace zo::ledger
