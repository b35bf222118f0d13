// The command dispatcher: names, argument rejections, the two commands answered at once, tasks
// on the blocking pool, failing bodies and the cancel requests.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <set>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline_scripted_device.hpp"
#include "pipeline_support.hpp"
#include "platform/user_file_grants.hpp"
#include "softkey/fake_clock.hpp"
#include "startup/app_runtime.hpp"
#include "startup/command_table.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;

class DispatcherTest : public LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    runtime_ = std::make_unique<zo::AppRuntime>(device_.handler(), clock_);
    handler_ = runtime_->command_handler(zo::AppLink{
        .emit = events_.emitter(), .quit = [this](int code) { quit_code_ = code; }, .uninstall = {}});
  }

  void TearDown() override {
    runtime_.reset();
    LoggedTest::TearDown();
  }

  CaughtReply invoke(const std::string& name, Json args = Json::object()) {
    CaughtReply caught;
    handler_(name, std::move(args), caught.reply());
    return caught;
  }

  softkey::FakeClock clock_;
  ScriptedDevice device_;
  EmittedEvents events_;
  std::atomic<int> quit_code_{-1};
  std::unique_ptr<zo::AppRuntime> runtime_;
  zo::pipeline::CommandHandler handler_;
};

// A distinctive value: no rejection text may quote it, since a PIN can be the value.
constexpr const char* kSecretValue = "864209";

struct RejectionCase {
  std::string name;
  std::string command;
  Json args;
  std::string expected;
};

class ArgumentRejectionTest : public DispatcherTest, public ::testing::WithParamInterface<RejectionCase> {};

TEST_P(ArgumentRejectionTest, RejectsBeforeAnyDeviceWorkWithoutQuotingTheValue) {
  const RejectionCase& c = GetParam();
  const auto outcome = invoke(c.command, c.args).outcome();
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, c.expected);
  EXPECT_EQ(outcome.error.find(kSecretValue), std::string::npos);
  EXPECT_TRUE(device_.requests().empty());
}

const Json kSecretNumber = 864209;

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentRejectionTest,
    ::testing::Values(
        RejectionCase{"MissingPin", "set_pin", Json::object(),
                      "invalid args `pin` for command `set_pin`: command set_pin missing required key pin"},
        RejectionCase{"ArgumentsNotAnObject", "set_pin", Json::array({kSecretValue}),
                      "invalid args `pin` for command `set_pin`: command set_pin missing required key pin"},
        RejectionCase{"FirstArgumentNamedFirst", "change_pin", Json::object(),
                      "invalid args `currentPin` for command `change_pin`: command change_pin missing required key "
                      "currentPin"},
        RejectionCase{"SecondArgumentMissing", "change_pin", Json{{"currentPin", kSecretValue}},
                      "invalid args `newPin` for command `change_pin`: command change_pin missing required key newPin"},
        RejectionCase{"PinAsNumber", "set_pin", Json{{"pin", kSecretNumber}},
                      "invalid args `pin` for command `set_pin`: invalid type: integer, expected a string"},
        RejectionCase{"OptionalPinAsNumber", "list_passkeys", Json{{"pin", kSecretNumber}},
                      "invalid args `pin` for command `list_passkeys`: invalid type: integer, expected a string"},
        RejectionCase{"OptionalPinAsList", "get_passkey_metadata", Json{{"pin", Json::array({kSecretValue})}},
                      "invalid args `pin` for command `get_passkey_metadata`: invalid type: array, expected a string"},
        RejectionCase{"PasswordAsObject", "export_backup_password", Json{{"password", Json{{"p", kSecretValue}}}},
                      "invalid args `password` for command `export_backup_password`: invalid type: object, expected "
                      "a string"},
        RejectionCase{"BooleanAsText", "uninstall_app", Json{{"keepData", kSecretValue}},
                      "invalid args `keepData` for command `uninstall_app`: invalid type: string, expected a boolean"},
        RejectionCase{"ByteAbove255", "set_min_pin_length", Json{{"minLength", 256}},
                      "invalid args `minLength` for command `set_min_pin_length`: invalid value: integer out of "
                      "range, expected an integer from 0 to 255"},
        RejectionCase{"ByteFarAbove", "set_min_pin_length", Json{{"minLength", kSecretNumber}},
                      "invalid args `minLength` for command `set_min_pin_length`: invalid value: integer out of "
                      "range, expected an integer from 0 to 255"},
        RejectionCase{"ByteNegative", "set_min_pin_length", Json{{"minLength", -1}},
                      "invalid args `minLength` for command `set_min_pin_length`: invalid value: integer out of "
                      "range, expected an integer from 0 to 255"},
        RejectionCase{"ByteFractional", "set_min_pin_length", Json{{"minLength", 4.5}},
                      "invalid args `minLength` for command `set_min_pin_length`: invalid type: floating-point "
                      "number, expected an integer from 0 to 255"},
        RejectionCase{"ByteAsText", "set_min_pin_length", Json{{"minLength", "8"}},
                      "invalid args `minLength` for command `set_min_pin_length`: invalid type: string, expected an "
                      "integer from 0 to 255"},
        RejectionCase{"OptionalReadBeforeByte", "set_min_pin_length", Json{{"pin", 1}, {"minLength", 999}},
                      "invalid args `pin` for command `set_min_pin_length`: invalid type: integer, expected a string"},
        RejectionCase{"ListMissing", "register_key", Json{{"nickname", "n"}, {"colorTag", "c"}, {"memo", "m"}},
                      "invalid args `tags` for command `register_key`: command register_key missing required key tags"},
        RejectionCase{"ListElementMistyped", "update_key_memo",
                      Json{{"id", "i"}, {"nickname", "n"}, {"colorTag", "c"}, {"memo", "m"},
                           {"tags", Json::array({"a", kSecretNumber})}},
                      "invalid args `tags` for command `update_key_memo`: invalid type at index 1: integer, expected "
                      "a string"},
        RejectionCase{"RecordNotAnObject", "playground_register", Json{{"request", kSecretValue}},
                      "invalid args `request` for command `playground_register`: invalid type: string, expected "
                      "struct PlaygroundRegisterRequest"},
        RejectionCase{"OptionalObjectMistyped", "update_key_memo",
                      Json{{"id", "i"}, {"nickname", "n"}, {"colorTag", "c"}, {"memo", "m"},
                           {"tags", Json::array()}, {"customFields", Json::array()}},
                      "invalid args `customFields` for command `update_key_memo`: invalid type: array, expected an "
                      "object"},
        RejectionCase{"OptionalBooleanMistyped", "register_key",
                      Json{{"nickname", "n"}, {"colorTag", "c"}, {"memo", "m"}, {"tags", Json::array()},
                           {"allowTouchOnly", "yes"}},
                      "invalid args `allowTouchOnly` for command `register_key`: invalid type: string, expected a "
                      "boolean"},
        RejectionCase{"FrontendLogWithoutMessage", "write_frontend_log", Json{{"level", "error"}},
                      "invalid args `message` for command `write_frontend_log`: command write_frontend_log missing "
                      "required key message"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DispatcherTest, ARejectedFrontendLogWritesNoLine) {
  EXPECT_FALSE(invoke("write_frontend_log", Json{{"message", "boom"}}).outcome().ok);
  EXPECT_TRUE(lines().empty());
}

struct AcceptedCase {
  std::string name;
  std::string command;
  Json args;
  std::string request;  // the device request the body sent
};

class AcceptedArgumentsTest : public DispatcherTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedArgumentsTest, ReachTheBody) {
  const AcceptedCase& c = GetParam();
  const auto outcome = invoke(c.command, c.args).outcome();
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(device_.requests(), std::vector<std::string>{c.request});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedArgumentsTest,
    ::testing::Values(AcceptedCase{"PinMissing", "list_passkeys", Json::object(), "listPasskeys"},
                      AcceptedCase{"PinNull", "list_passkeys", Json{{"pin", nullptr}}, "listPasskeys"},
                      AcceptedCase{"PinText", "list_passkeys", Json{{"pin", "1234"}}, "listPasskeys"},
                      AcceptedCase{"MinLength255", "set_min_pin_length", Json{{"minLength", 255}}, "setMinPinLength"},
                      AcceptedCase{"MinLength0", "set_min_pin_length", Json{{"pin", "1234"}, {"minLength", 0}},
                                   "setMinPinLength"},
                      AcceptedCase{"FriendlyNameNull", "start_bio_enroll", Json{{"pin", "1234"}, {"friendlyName", nullptr}},
                                   "startBioEnroll"},
                      AcceptedCase{"ExtraMembersIgnored", "set_pin", Json{{"pin", "1234"}, {"other", 1}}, "setPin"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DispatcherTest, OptionalLedgerArgumentsMayBeMissingOrNull) {
  const Json without = Json{{"nickname", "n"}, {"colorTag", "c"}, {"memo", "m"}, {"tags", Json::array({"t"})}};
  Json with_nulls = without;
  with_nulls["pin"] = nullptr;
  with_nulls["customFields"] = nullptr;
  with_nulls["allowTouchOnly"] = nullptr;
  // The body runs: its first step, reading the template, finds no data folder here.
  for (const Json& args : {without, with_nulls}) {
    EXPECT_EQ(invoke("register_key", args).outcome().error.rfind("アプリデータディレクトリの取得に失敗しました: ", 0), 0u)
        << args.dump();
  }
}

TEST_F(DispatcherTest, NamesMatchExactly) {
  const struct {
    std::string name;
    std::string error;
  } cases[] = {
      {"Set_pin", "Command Set_pin not found"},
      {"set_pin ", "Command set_pin  not found"},
      {" set_pin", "Command  set_pin not found"},
      {"", "Command  not found"},
      {"set_pi", "Command set_pi not found"},
      {"SET_PIN", "Command SET_PIN not found"},
      {"unknown", "Command unknown not found"},
      // The name is the page's text: quoted with its control characters escaped, and only as
      // a short prefix, so a megabyte-long name is not echoed whole.
      {"set_pin\n", "Command set_pin\\n not found"},
      {std::string("a\0\x1b[2Jb", 7), "Command a\\x00\\x1B[2Jb not found"},
      {std::string(1 << 20, 'x'), "Command " + std::string(200, 'x') + "… not found"},
  };
  for (const auto& c : cases) {
    const CaughtReply caught = invoke(c.name, Json{{"pin", "1234"}});
    ASSERT_TRUE(caught.answered()) << "an unknown name is answered at once";
    EXPECT_FALSE(caught.outcome().ok);
    EXPECT_EQ(caught.outcome().error, c.error);
  }
  EXPECT_TRUE(device_.requests().empty());
}

TEST_F(DispatcherTest, TheTableHasFiftyFourDistinctNames) {
  const auto names = zo::command_names();
  EXPECT_EQ(names.size(), 54u);
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 54u);
  const auto specs = zo::command_specs();
  EXPECT_EQ(std::ranges::count_if(specs, [](const auto* spec) { return spec->runs == zo::pipeline::Runs::task; }), 52);
}

TEST_F(DispatcherTest, ExitIsAnsweredAtOnceOnTheCallingThread) {
  const CaughtReply caught = invoke("exit_app");
  ASSERT_TRUE(caught.answered());
  EXPECT_EQ(caught.thread(), std::this_thread::get_id());
  EXPECT_TRUE(caught.outcome().ok);
  EXPECT_EQ(caught.outcome().value, Json(nullptr));
  EXPECT_EQ(quit_code_.load(), 0);
  EXPECT_EQ(lines(), std::vector<std::string>{"[INFO][zevrin_ostrel_lib::commands] Exit requested from the app"});
  EXPECT_EQ(runtime_->async_runtime().blocking_pool().thread_count(), 0u);
}

TEST_F(DispatcherTest, FrontendLogIsWrittenAtOnceOnTheCallingThread) {
  const CaughtReply caught = invoke("write_frontend_log", Json{{"level", "error"}, {"message", "boom\nline"}});
  ASSERT_TRUE(caught.answered());
  EXPECT_EQ(caught.thread(), std::this_thread::get_id());
  EXPECT_EQ(caught.outcome().value, Json(nullptr));
  EXPECT_EQ(lines(), std::vector<std::string>{"[ERROR][zevrin_ostrel_lib::app_log] [frontend] boom | line"});
  EXPECT_EQ(runtime_->async_runtime().blocking_pool().thread_count(), 0u);
}

TEST_F(DispatcherTest, TasksRunOnTheBlockingPoolNotTheCallingThread) {
  std::promise<std::thread::id> body_thread;
  device_.answer_with([&](const qvd::ServiceRequest& request, qvd::EventSink sink) {
    body_thread.set_value(std::this_thread::get_id());
    return ScriptedDevice::default_answer(request, sink);
  });
  const CaughtReply caught = invoke("get_device_status");
  EXPECT_TRUE(caught.outcome().ok);
  EXPECT_NE(body_thread.get_future().get(), std::this_thread::get_id());
  EXPECT_GE(runtime_->async_runtime().blocking_pool().thread_count(), 1u);
}

TEST_F(DispatcherTest, StatusAnswerIsTheWholeStatusInItsMemberOrder) {
  const qvd::DeviceStatusEvent status{.connected = true,
                                      .device_count = 1,
                                      .product_name = "Key",
                                      .devices = {{.id = "/dev/hidraw1", .product_name = "Key", .vid = 0x1050, .pid = 0x0407}},
                                      .selected_device_id = "/dev/hidraw1"};
  device_.answer_with([&](const qvd::ServiceRequest&, qvd::EventSink) { return qvd::to_json(status); });
  EXPECT_EQ(invoke("get_device_status").outcome().value.dump(),
            R"({"connected":true,"deviceCount":1,"productName":"Key","devices":[{"id":"/dev/hidraw1","productName":"Key","vid":4176,"pid":1031}],"selectedDeviceId":"/dev/hidraw1","serviceUnavailable":false})");
  EXPECT_EQ(invoke("select_device", Json{{"deviceId", "/dev/hidraw1"}}).outcome().value, qvd::to_json(status));
}

TEST_F(DispatcherTest, DeviceErrorTextPassesUnchanged) {
  const std::string text = "PIN_INVALID: PIN が正しくありません。 (0x31 CTAP2_ERR_PIN_INVALID)";
  device_.answer_with([&](const qvd::ServiceRequest&, qvd::EventSink) -> qvd::ServiceAnswer { return qvd::fail(text); });
  const auto outcome = invoke("change_pin", Json{{"currentPin", "1234"}, {"newPin", "5678"}}).outcome();
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, text);
}

TEST_F(DispatcherTest, AThrowingBodyAnswersTheTaskFailureAndTheNextCommandStillWorks) {
  device_.answer_with([](const qvd::ServiceRequest& request, qvd::EventSink sink) -> qvd::ServiceAnswer {
    if (std::holds_alternative<qvd::ListPasskeys>(request)) throw std::runtime_error("boom");
    return ScriptedDevice::default_answer(request, sink);
  });
  const auto failed = invoke("list_passkeys").outcome();
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, "タスク実行エラー: boom");
  EXPECT_THAT(lines(), ::testing::Contains(::testing::MatchesRegex(
                           R"(\[ERROR\]\[zevrin_ostrel_lib::app_log\] Panic: [^ ]+:[0-9]+:[0-9]+: boom)")));

  const auto next = invoke("get_pin_retries").outcome();
  EXPECT_TRUE(next.ok) << next.error;
  EXPECT_EQ(next.value, Json(nullptr));
}

TEST_F(DispatcherTest, AResultThatCannotBeWrittenAnswersTheWritersMessage) {
  device_.answer_with([](const qvd::ServiceRequest&, qvd::EventSink) -> qvd::ServiceAnswer {
    qvd::PasskeyEntryDto passkey{.user_name = "\xff"};
    return Json::array({qvd::to_json(passkey)});
  });
  const auto outcome = invoke("list_passkeys").outcome();
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("invalid UTF-8"), std::string::npos) << outcome.error;
}

TEST_F(DispatcherTest, AReplyOfTheWrongShapeFailsWithTheReadingText) {
  device_.answer_with([](const qvd::ServiceRequest&, qvd::EventSink) -> qvd::ServiceAnswer { return Json(true); });
  EXPECT_EQ(invoke("set_pin", Json{{"pin", "1234"}}).outcome().error,
            "応答の読み取りに失敗しました: invalid type: boolean, expected null");
  EXPECT_EQ(invoke("get_pin_retries").outcome().error,
            "応答の読み取りに失敗しました: invalid type: boolean, expected an integer from -2147483648 to 2147483647");
}

TEST_F(DispatcherTest, PinRetriesAnswerTheNumber) {
  device_.answer_with([](const qvd::ServiceRequest&, qvd::EventSink) -> qvd::ServiceAnswer { return Json(7); });
  EXPECT_EQ(invoke("get_pin_retries").outcome().value, Json(7));
}

// Which requests carry the application's sink: their events reach the window.
TEST_F(DispatcherTest, ProgressEventsOfEnrolmentAndResetReachTheWindow) {
  device_.answer_with([](const qvd::ServiceRequest& request, qvd::EventSink sink) -> qvd::ServiceAnswer {
    sink.emit(sink.context, std::string("progress-of-") + std::string(qvd::request_wire_name(request)), Json{{"step", 1}});
    return ScriptedDevice::default_answer(request, sink);
  });
  EXPECT_TRUE(invoke("start_bio_enroll", Json{{"pin", "1234"}}).outcome().ok);
  EXPECT_TRUE(invoke("start_reset_wizard").outcome().ok);
  EXPECT_TRUE(invoke("list_passkeys").outcome().ok);
  EXPECT_TRUE(invoke("reset_device").outcome().ok);
  const auto emitted = events_.taken();
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].first, "progress-of-startBioEnroll");
  EXPECT_EQ(emitted[0].second, (Json{{"step", 1}}));
  EXPECT_EQ(emitted[1].first, "progress-of-startResetWizard");
}

TEST_F(DispatcherTest, AnEventWithABadNameIsLoggedAndTheRequestCompletes) {
  device_.answer_with([](const qvd::ServiceRequest&, qvd::EventSink sink) -> qvd::ServiceAnswer {
    sink.emit(sink.context, "bio enroll.progress", Json::object());
    return Json(nullptr);
  });
  EXPECT_TRUE(invoke("start_reset_wizard").outcome().ok);
  EXPECT_TRUE(events_.taken().empty());
  const std::vector<std::string> logged = lines();
  EXPECT_NE(std::find(logged.begin(), logged.end(),
                      "[WARN][zevrin_ostrel_lib::device::app_events] [EventSink] Failed to emit bio enroll.progress: "
                      "only alphanumeric characters, '-', '/', ':' and '_' are permitted in event names"),
            logged.end());
}

TEST_F(DispatcherTest, CancelRequestsAnswerNullWhateverTheDeviceAnswers) {
  device_.answer_with([](const qvd::ServiceRequest&, qvd::EventSink) -> qvd::ServiceAnswer {
    return qvd::fail("device failure");
  });
  for (const std::string command : {"cancel_reset", "cancel_bio_enroll"}) {
    const auto outcome = invoke(command).outcome();
    EXPECT_TRUE(outcome.ok) << command;
    EXPECT_EQ(outcome.value, Json(nullptr));
  }
  device_.answer_with([](const qvd::ServiceRequest&, qvd::EventSink) -> qvd::ServiceAnswer {
    throw std::runtime_error("cancel failed");
  });
  EXPECT_EQ(invoke("cancel_reset").outcome().value, Json(nullptr));
}

// A long request holds one blocking thread; the cancel request gets another.
TEST_F(DispatcherTest, ACancelCompletesWhileALongBodyOccupiesThePool) {
  std::promise<void> long_request_started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  device_.answer_with([&](const qvd::ServiceRequest& request, qvd::EventSink sink) -> qvd::ServiceAnswer {
    if (std::holds_alternative<qvd::StartResetWizard>(request)) {
      long_request_started.set_value();
      released.wait();
    }
    return ScriptedDevice::default_answer(request, sink);
  });
  const CaughtReply wizard = invoke("start_reset_wizard");
  long_request_started.get_future().wait();

  const CaughtReply cancel = invoke("cancel_reset");
  EXPECT_TRUE(cancel.outcome().ok);
  EXPECT_FALSE(wizard.answered());
  const CaughtReply status = invoke("get_device_status");
  EXPECT_TRUE(status.outcome().ok);
  EXPECT_FALSE(wizard.answered());

  release.set_value();
  EXPECT_TRUE(wizard.outcome().ok);
  EXPECT_GE(runtime_->async_runtime().blocking_pool().thread_count(), 2u);
}

TEST_F(DispatcherTest, SavingAFileGoesThroughItsBodyAndLogsTheOperation) {
  const std::filesystem::path target = root_ / "certificate.pdf";
  const Json args{{"filePath", target.string()}, {"dataBase64", "JVBERg=="}};
  EXPECT_FALSE(invoke("save_binary_file", args).outcome().ok) << "the save dialog has not answered this path yet";
  zo::platform::process_user_file_grants().allow_writing(target.string());
  const auto outcome = invoke("save_binary_file", args).outcome();
  EXPECT_TRUE(outcome.ok) << outcome.error;
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "%PDF");
  EXPECT_EQ(lines().back(), "[INFO][zevrin_ostrel_lib::app_log] Save file succeeded");
}

}  // namespace
}  // namespace pipeline_test
