// The reset wizard over key programs, on the real clock: the key is unplugged by stopping its
// program, plugged back by starting it again under another name (another port) and touched
// with SIGUSR1, as the end-to-end tests do it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qvd/clock.hpp"
#include "qvd/service.hpp"
#include "testkeys/key_folder.hpp"

namespace zo::testing {
namespace {

struct WizardUser {
  KeyFolder& folder;
  std::vector<qvd::Json> events;
  std::map<std::string, std::function<void()>> on_step;

  static void record(void* context, std::string_view, qvd::Json payload) {
    auto& user = *static_cast<WizardUser*>(context);
    const std::string step = payload.value("step", "");
    user.events.push_back(std::move(payload));
    if (const auto reaction = user.on_step.find(step); reaction != user.on_step.end()) reaction->second();
  }
};

TEST(ResetWizard, RunsThroughUnplugReplugUnderAnotherNameAndTouch) {
  KeyFolder folder;
  const std::vector<std::string> identity{"--product", "Desk Key", "--serial", "DK-7"};
  ASSERT_TRUE(folder.plug("port1", "ctap21", identity));
  qvd::DeviceService service(folder.backend(), qvd::system_clock());
  WizardUser user{folder, {}, {}};
  user.on_step["waitingForUnplug"] = [&] { EXPECT_EQ(folder.unplug("port1"), 0); };
  user.on_step["waitingForInsert"] = [&] { EXPECT_TRUE(folder.plug("port2", "ctap21", identity)); };
  user.on_step["waitingForTouch"] = [&] { folder.touch("port2"); };

  const auto answer = service.handle_request(qvd::StartResetWizard{}, qvd::EventSink{&user, &WizardUser::record});
  ASSERT_TRUE(answer.ok()) << answer.error();
  std::vector<std::string> steps;
  for (const qvd::Json& event : user.events) steps.push_back(event.value("step", ""));
  EXPECT_EQ(steps, (std::vector<std::string>{"waitingForUnplug", "waitingForInsert", "waitingForTouch", "success"}));
  EXPECT_EQ(user.events[0].value("targetDeviceName", ""), "Desk Key");
}

TEST(ResetWizard, AnotherKeyOfTheSameModelIsRefusedByItsSerialNumber) {
  KeyFolder folder;
  ASSERT_TRUE(folder.plug("port1", "ctap21", {"--serial", "DK-7"}));
  qvd::DeviceService service(folder.backend(), qvd::system_clock());
  WizardUser user{folder, {}, {}};
  user.on_step["waitingForUnplug"] = [&] { EXPECT_EQ(folder.unplug("port1"), 0); };
  user.on_step["waitingForInsert"] = [&] { EXPECT_TRUE(folder.plug("port1", "ctap21", {"--serial", "DK-8"})); };

  const auto answer = service.handle_request(qvd::StartResetWizard{}, qvd::EventSink{&user, &WizardUser::record});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "シリアル番号が一致しません。\n・対象キーのシリアル: DK-7\n・挿入されたキーのシリアル: DK-8\n"
            "安全のため初期化を中止しました。");
}

}  // namespace
}  // namespace zo::testing
