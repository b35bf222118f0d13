// The reset wizard's checks that the key plugged back in is the key that left: vendor and
// product id, AAGUID, serial number when both keys list one, versions and PIN state, in this
// order, against software keys that a user unplugs and replaces.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reset_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::desk_key;
using fido_test::ResetEnv;
using softkey::InfoShape;
using softkey::KeyConfig;
using softkey::SoftKey;

// Port the target key is plugged into when the wizard starts. It differs from the port of return,
// so the wizard has to find the returned key by listing and cannot rely on the old path.
constexpr const char* kPath = "/dev/hidraw2";
constexpr const char* kNewPath = "/dev/hidraw6";  // the port the key is plugged back into

// Tail shared by the mismatch messages. The leading newline sets it on a line of its own after the
// reason, which is why the expected texts add it without a break.
const std::string kAbandoned = "\n安全のため初期化を中止しました。";

struct InsertedKeyCase {
  const char* name;
  std::function<KeyConfig()> inserted;  // the key the user plugs in
  std::string expected;                 // empty: the same key, reset
  // A case that leaves this out has the desk key as its target, so only the cases about what the
  // first key lists need to name one.
  std::function<KeyConfig()> target = desk_key;
};

class InsertedKey : public ::testing::TestWithParam<InsertedKeyCase> {};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise dump the struct's bytes.
void PrintTo(const InsertedKeyCase& c, std::ostream* out) { *out << c.name; }

// The target leaves 1 s after the unplug step and the case's key arrives 1 s after the insert
// step, on the fake clock. A mismatch has to end the wizard before it asks for a touch, so the
// expected steps lack "waitingForTouch".
TEST_P(InsertedKey, IsResetOnlyWhenItIsTheKeyThatLeft) {
  const InsertedKeyCase& c = GetParam();
  ResetEnv env;
  fido_test::plug_key_with_passkey(env, kPath, c.target());
  // Set when the scheduled plug happens, which is before the listing that first shows the key. The
  // touch reaction and the log check below may therefore dereference it only after the wizard has
  // seen the key.
  SoftKey* inserted = nullptr;
  env.on_step["waitingForUnplug"] = [&env] { env.user.after(1s, [&env] { env.keys.unplug(kPath); }); };
  env.on_step["waitingForInsert"] = [&] { env.user.after(1s, [&] { inserted = &env.keys.plug(kNewPath, c.inserted()); }); };
  env.on_step["waitingForTouch"] = [&] { inserted->touch(); };

  const auto answer = env.run(qvd::StartResetWizard{});
  if (c.expected.empty()) {
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(env.steps().back(), "success");
    return;
  }
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), c.expected);
  EXPECT_EQ(env.steps(), (std::vector<std::string>{"waitingForUnplug", "waitingForInsert", "error"}));
  // The steps show only what the window heard. The key's own log proves that no reset command was
  // sent to the wrong key.
  for (const auto& request : inserted->ctap_log()) EXPECT_NE(request.command, softkey::kCtapReset);
}

KeyConfig with_info(KeyConfig config, const std::function<void(InfoShape&)>& change) {
  // Works on the by-value copy, so the caller's configuration stays as it was. std::get throws if
  // the configuration holds another kind of info than an InfoShape.
  change(std::get<InfoShape>(config.info));
  return config;
}

// The desk key's model without a PIN: getInfo lists clientPin false, or, for a key that has no
// PIN support at all, not at all.
KeyConfig desk_key_without_pin() {
  KeyConfig config = KeyConfig::ctap21();
  config.product = "Desk Key";
  config.serial = "DK-0042";
  return config;
}
KeyConfig desk_key_without_pin_option() {
  return with_info(desk_key_without_pin(), [](InfoShape& info) {
    // Removes the entry itself, which differs from listing it as false. The last two cases use
    // this target: a returned key listing false matches it, one with a PIN set does not.
    std::erase_if(*info.options, [](const auto& option) { return option.first == "clientPin"; });
  });
}

// The last argument takes each test's name from its case, so the names must be unique and made of
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertedKey,
    ::testing::Values(
        InsertedKeyCase{"SameModelAndSerial", [] { return desk_key(); }, ""},
        InsertedKeyCase{"SerialWithBlanksAround",
                        [] {
                          KeyConfig config = desk_key();
                          // Blanks around a serial do not count: "  DK-0042\t" is compared as
                          // "DK-0042" and matches.
                          config.serial = "  DK-0042\t";
                          return config;
                        },
                        ""},
        InsertedKeyCase{"NoSerialListed",
                        [] {
                          KeyConfig config = desk_key();
                          // With no serial on one side there is nothing to compare, so the key is
                          // accepted on the remaining checks.
                          config.serial = "";
                          return config;
                        },
                        ""},
        InsertedKeyCase{"OtherProduct",
                        [] {
                          KeyConfig config = desk_key();
                          // Without a product name the message falls back to a general name with
                          // both ids in hexadecimal, here 20a0:42b1. The serial is still DK-0042,
                          // so the ids alone cause the refusal.
                          config.product = "";
                          config.vendor_id = 0x20a0;
                          config.product_id = 0x42b1;
                          return config;
                        },
                        "初期化対象とは異なるセキュリティキーが挿入されました。\n・対象キー: Desk Key\n"
                        "・挿入されたキー: FIDO Security Key (20a0:42b1)" + kAbandoned},
        InsertedKeyCase{"OtherModelUnderTheSameIds",
                        [] { return with_info(desk_key(), [](InfoShape& info) { info.aaguid[15] ^= 0x01; }); },
                        "初期化対象とは異なるモデルのセキュリティキーが挿入されました（AAGUIDが一致しません）。" +
                            kAbandoned},
        InsertedKeyCase{"SameModelOtherSerial",
                        [] {
                          KeyConfig config = desk_key();
                          config.serial = "DK-0043";
                          return config;
                        },
                        "シリアル番号が一致しません。\n・対象キーのシリアル: DK-0042\n・挿入されたキーのシリアル: DK-0043" +
                            kAbandoned},
        InsertedKeyCase{"OtherVersions",
                        [] { return with_info(desk_key(), [](InfoShape& info) { info.versions = {"FIDO_2_1", "FIDO_2_0"}; }); },
                        "キーの対応プロトコルバージョンが一致しません。" + kAbandoned},
        InsertedKeyCase{"SerialListedOnlyForTheKeyThatCameBack", [] { return desk_key(); }, "",
                        [] {
                          KeyConfig config = desk_key();
                          // A serial made only of blanks counts as none listed, so the returned
                          // key's DK-0042 is not held against it.
                          config.serial = " ";
                          return config;
                        }},
        InsertedKeyCase{"WithoutAPin",
                        [] {
                          KeyConfig config = KeyConfig::ctap21();
                          config.product = "Desk Key";
                          // Lists no serial, so that comparison is skipped and the missing PIN is
                          // the difference that ends the wizard.
                          config.serial = "";
                          return config;
                        },
                        "キーのセキュリティ設定（PIN設定状態）が初期化対象と一致しません。" + kAbandoned},
        InsertedKeyCase{"PinOptionAbsentCountsAsNoPin", desk_key_without_pin, "", desk_key_without_pin_option},
        InsertedKeyCase{"PinOptionAbsentThenAPinSet", desk_key,
                        "キーのセキュリティ設定（PIN設定状態）が初期化対象と一致しません。" + kAbandoned,
                        desk_key_without_pin_option}),
    [](const auto& info) { return std::string(info.param.name); });

// The serial number is the first one listed under the key's vendor and product id, whichever
// of its interfaces lists it: here only the keyboard interface beside the FIDO one has one.
TEST(ResetWizard, TheSerialNumberMayComeFromAnotherInterfaceOfTheKey) {
  const auto keyboard_interface = [](const std::string& serial) {
    KeyConfig config = desk_key();
    // The generic desktop usage page keeps this interface from being taken for a second security
    // key, which would be refused at the start. It is still listed under the same vendor and
    // product id.
    config.usage_page = 0x0001;
    config.serial = serial;
    return config;
  };
  const auto fido_interface = [] {
    KeyConfig config = desk_key();
    config.serial = "";
    return config;
  };
  ResetEnv env;
  env.keys.plug("/dev/hidraw1", keyboard_interface("DK-0042"));
  fido_test::plug_key_with_passkey(env, kPath, fido_interface());
  // Both interfaces go and return together, as those of one physical key do. The reactions run
  // inside the step's event, so the next listing already shows the complete change.
  env.on_step["waitingForUnplug"] = [&env] {
    env.keys.unplug("/dev/hidraw1");
    env.keys.unplug(kPath);
  };
  env.on_step["waitingForInsert"] = [&] {
    env.keys.plug("/dev/hidraw7", keyboard_interface("DK-0043"));
    env.keys.plug(kNewPath, fido_interface());
  };

  const auto answer = env.run(qvd::StartResetWizard{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "シリアル番号が一致しません。\n・対象キーのシリアル: DK-0042\n・挿入されたキーのシリアル: DK-0043" + kAbandoned);
}

}  // namespace
