// reregister_key on software keys: a key reset to its factory state gets a new anchor under its
// old record, which keeps its identity and the user's data; a key that still holds an anchor is
// told apart (this record, another record, or one that cannot be told); the kind and model
// checks come before the key is asked; a record deleted during the touch is not brought back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger_fixture.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using softkey::KeyConfig;

constexpr const char* kRecordNotFound = "RECORD_NOT_FOUND: 指定されたキーが見つかりません。";

Json reregistration(const Json& record_id, const char* pin, bool allow_model_mismatch = false) {
  Json args = {{"recordId", record_id}, {"allowModelMismatch", allow_model_mismatch}};
  if (pin) args["pin"] = pin;
  return args;
}

class ReRegistration : public LedgerCommandTest {
 protected:
  // The plugged key registered with its PIN "1234" after `before`, named and given a custom value.
  Json register_key(std::vector<RegisteredKeyRecord> before = {}) {
    auto& key = plug(KeyConfig::ctap21().with_pin("1234"));
    store(before);
    key.touch();
    const Json record = answer(
        "register_key",
        {{"nickname", "Mine"}, {"colorTag", "#10B981"}, {"memo", "kept"}, {"tags", {"a"}}, {"pin", "1234"}})["record"];
    auto records = stored();
    records.back().custom_fields["asset"] = "A-1";
    store(records);
    requests();
    return record;
  }

  // The key wiped by a reset within ten seconds of being plugged in again, then given a PIN.
  void reset_key(const char* new_pin) {
    keys_.replug(kPath).touch();
    answer("reset_device");
    if (new_pin) answer("set_pin", {{"pin", new_pin}});
    requests();
  }

  softkey::SoftKey& key() { return *keys_.key(kPath); }
};

TEST_F(ReRegistration, AResetKeyGetsANewAnchorUnderItsRecord) {
  const Json mine = register_key({foreign_record("other", "0a0b")});
  reset_key(nullptr);
  EXPECT_EQ(refusal("reregister_key", reregistration(mine["id"], nullptr)),
            "PIN_NOT_SET: キーの登録には PIN または指紋による本人確認が必要です。先に PIN を設定してください。");
  answer("set_pin", {{"pin", "5678"}});
  requests();

  key().touch();
  const Json record = answer("reregister_key", reregistration(mine["id"], "5678"));
  EXPECT_EQ(requests(), (std::vector<std::string>{"getDeviceInfo", "registerKeyAnchor"}));
  EXPECT_NE(record["credentialId"], mine["credentialId"]);
  EXPECT_NE(record["lastConnectedAt"], mine["lastConnectedAt"]);
  EXPECT_EQ(record["updatedAt"], record["lastConnectedAt"]);
  for (const char* kept : {"id", "nickname", "colorTag", "memo", "tags", "registeredAt", "rpId", "aaguid"}) {
    EXPECT_EQ(record[kept], mine[kept]) << kept;
  }
  EXPECT_EQ(record["customFields"], (Json{{"asset", "A-1"}}));
  ASSERT_EQ(stored().size(), 2u);
  EXPECT_EQ(zo::ledger::to_json(stored()[1]), record);
  EXPECT_NE(log_text().find("[INFO][zevrin_ostrel_lib::app_log] Re-register key succeeded"), std::string::npos);

  key().touch();
  EXPECT_EQ(answer("identify_connected_key", {{"pin", "5678"}})["id"], mine["id"]);
}

TEST_F(ReRegistration, AKeyThatStillHoldsItsAnchorNeedsNone) {
  const Json mine = register_key({foreign_record("u2f", "0102", "u2f")});
  const std::string before = zo::commands::testing::read_bytes(keys_file());
  key().touch();
  EXPECT_EQ(refusal("reregister_key", reregistration(mine["id"], "1234")),
            "REREGISTER_NOT_NEEDED:" + mine["id"].get<std::string>() +
                ": このキーは既にこのレコードとして照合できるため、再登録の必要はありません。");
  EXPECT_EQ(requests(), (std::vector<std::string>{"getDeviceInfo", "registerKeyAnchor"}));
  EXPECT_EQ(zo::commands::testing::read_bytes(keys_file()), before);
}

TEST_F(ReRegistration, AKeyOfAnotherRecordIsNamedByThatRecord) {
  const Json mine = register_key({foreign_record("other", "0a0b")});
  key().touch();
  key().touch();
  EXPECT_EQ(
      refusal("reregister_key", reregistration("other", "1234")),
      "REREGISTER_OTHER_RECORD:" + mine["id"].get<std::string>() + ": このキーは別のレコードとして登録されています。");
  EXPECT_EQ(requests(), (std::vector<std::string>{"getDeviceInfo", "registerKeyAnchor", "identifyKey"}));
}

TEST_F(ReRegistration, AKeyThatCannotTellWhichAnchorItHoldsIsAlreadyRegistered) {
  register_key({foreign_record("other", "0a0b")});
  const std::string before = zo::commands::testing::read_bytes(keys_file());
  key().touch();  // none is left for the identification
  EXPECT_EQ(refusal("reregister_key", reregistration("other", "1234")),
            "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。");
  EXPECT_EQ(zo::commands::testing::read_bytes(keys_file()), before);
}

// A fresh key (PIN "1234", never registered) and one record to re-register it under.
struct TargetCase {
  const char* name;
  std::function<KeyConfig()> key;
  RegisteredKeyRecord target;
  const char* pin;
  bool allow_model_mismatch;
  std::string refusal;  // empty: re-registered
  std::vector<std::string> requests;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

RegisteredKeyRecord target(std::string protocol, std::string aaguid) {
  RegisteredKeyRecord record = foreign_record("target", "0a0b", protocol);
  record.aaguid = std::move(aaguid);
  return record;
}

class ReRegistrationTarget : public ReRegistration, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ReRegistrationTarget, IsCheckedBeforeTheKeyIsAsked) {
  const TargetCase& c = GetParam();
  plug(c.key());
  store({c.target});
  key().touch();
  const auto outcome = invoke("reregister_key", reregistration("target", c.pin, c.allow_model_mismatch));
  EXPECT_EQ(requests(), c.requests);
  if (!c.refusal.empty()) {
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.refusal);
    EXPECT_EQ(stored()[0], c.target);
    return;
  }
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_NE(outcome.value["credentialId"], c.target.credential_id);
  EXPECT_EQ(outcome.value["aaguid"], key().config().has_capability(softkey::kCapCbor) ? kSoftKeyAaguid : "");
}

KeyConfig with_pin() { return KeyConfig::ctap21().with_pin("1234"); }

const std::vector<std::string> kAnchor = {"getDeviceInfo", "registerKeyAnchor"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReRegistrationTarget,
    ::testing::Values(
        TargetCase{"SameModel", with_pin, target("ctap2", kSoftKeyAaguid), "1234", false, "", kAnchor},
        TargetCase{"SameModelWrittenOtherwise", with_pin, target("ctap2", "5F3B7C1E21214D0A9B610C2E514E2121"), "1234",
                   false, "", kAnchor},
        TargetCase{"RecordWithoutModel", with_pin, target("ctap2", ""), "1234", false, "", kAnchor},
        TargetCase{"RecordWithZeroModel", with_pin, target("ctap2", "00000000-0000-0000-0000-000000000000"), "1234",
                   false, "", kAnchor},
        TargetCase{"OtherModel",
                   with_pin,
                   target("ctap2", "ee882879-721c-4913-9775-3dfcce97072a"),
                   "1234",
                   false,
                   "REREGISTER_MODEL_MISMATCH: 接続中のキーは、登録済みのキーとは別の機種です。",
                   {"getDeviceInfo"}},
        TargetCase{"OtherModelAllowed", with_pin, target("ctap2", "ee882879-721c-4913-9775-3dfcce97072a"), "1234", true,
                   "", kAnchor},
        TargetCase{"Fido2KeyOnU2fRecordOfOtherModel",
                   with_pin,
                   target("u2f", "ee882879-721c-4913-9775-3dfcce97072a"),
                   "1234",
                   false,
                   "REREGISTER_PROTOCOL_MISMATCH: 接続中のキーと登録済みのキーの種類 (FIDO2 / U2F) "
                   "が異なるため、再登録できません。",
                   {"getDeviceInfo"}},
        TargetCase{"U2fKeyOnFido2Record",
                   KeyConfig::u2f_only,
                   target("ctap2", ""),
                   nullptr,
                   false,
                   "REREGISTER_PROTOCOL_MISMATCH: 接続中のキーと登録済みのキーの種類 (FIDO2 / U2F) "
                   "が異なるため、再登録できません。",
                   {"getDeviceInfo"}},
        TargetCase{"U2fKeyOnU2fRecord",
                   KeyConfig::u2f_only,
                   target("u2f", ""),
                   nullptr,
                   false,
                   "",
                   {"getDeviceInfo", "registerKeyAnchorU2f"}},
        TargetCase{"KeyWithPinButNoneGiven",
                   with_pin,
                   target("ctap2", ""),
                   nullptr,
                   false,
                   "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。",
                   {"getDeviceInfo"}},
        TargetCase{"TouchOnlyIsNeverOffered",
                   KeyConfig::ctap21,
                   target("ctap2", ""),
                   nullptr,
                   false,
                   "PIN_NOT_SET: キーの登録には PIN または指紋による本人確認が必要です。先に PIN を設定してください。",
                   {"getDeviceInfo"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReRegistration, AnUnknownRecordIsRefusedBeforeTheKeyIsAsked) {
  plug(with_pin());
  EXPECT_EQ(refusal("reregister_key", reregistration("nobody", "1234")), kRecordNotFound);
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(std::filesystem::exists(keys_file()));
}

TEST_F(ReRegistration, AnEditDuringTheTouchSurvivesAndADeletedRecordIsNotBroughtBack) {
  const Json mine = register_key();
  reset_key("1234");
  before_request("registerKeyAnchor", [&] {
    answer(
        "update_key_memo",
        {{"id", mine["id"]}, {"nickname", "Renamed"}, {"colorTag", "#EF4444"}, {"memo", ""}, {"tags", Json::array()}});
  });
  key().touch();
  const Json record = answer("reregister_key", reregistration(mine["id"], "1234"));
  EXPECT_EQ(record["nickname"], "Renamed");
  EXPECT_NE(record["credentialId"], mine["credentialId"]);
  EXPECT_EQ(zo::ledger::to_json(stored()[0]), record);

  reset_key("1234");
  before_request("registerKeyAnchor", [&] { EXPECT_EQ(answer("delete_registered_key", {{"id", mine["id"]}}), true); });
  key().touch();
  EXPECT_EQ(refusal("reregister_key", reregistration(mine["id"], "1234")), kRecordNotFound);
  EXPECT_TRUE(stored().empty());
}

}  // namespace
}  // namespace pipeline_test
