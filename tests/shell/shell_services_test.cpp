#include "platform/shell_services.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/dispatcher.hpp"
#include "qvd/playground_rp.hpp"

namespace zo::platform {
namespace {

using Json = nlohmann::ordered_json;
using pipeline::is_shell_service;
using pipeline::Reply;
using pipeline::ReplyOutcome;

// Records what reaches the desktop and answers like a user who accepts everything, or like
// one who cancels the dialog once `dialog_answer` is null.
class FakeDesktop final : public DesktopServices {
 public:
  std::vector<SaveDialogOptions> dialogs;
  std::vector<std::string> opened;
  std::vector<std::string> revealed;
  Json dialog_answer = "/home/user/chosen.csv";

  void show_save_dialog(SaveDialogOptions options, Reply reply) override {
    dialogs.push_back(std::move(options));
    reply.ok(dialog_answer);
  }
  void open_url(std::string url, Reply reply) override {
    opened.push_back(std::move(url));
    reply.ok(nullptr);
  }
  void reveal_item_in_dir(std::string path, Reply reply) override {
    revealed.push_back(std::move(path));
    reply.ok(nullptr);
  }
};

// Through the dispatcher, as the page calls them.
ReplyOutcome call(std::string_view command, const Json& args, FakeDesktop& desktop, UserFileGrants& grants) {
  AsyncRuntime runtime(1);
  std::vector<pipeline::Route> routes;
  pipeline::add_routes(routes, shell_services(),
                       std::make_shared<const ShellServiceEnv>(ShellServiceEnv{desktop, grants}));
  const pipeline::CommandDispatcher dispatcher(runtime, std::move(routes));
  std::optional<ReplyOutcome> answer;
  dispatcher.dispatch(std::string(command), args,
                      Reply([&answer](ReplyOutcome outcome) { answer = std::move(outcome); }));
  EXPECT_TRUE(answer.has_value()) << command;
  return answer.value_or(ReplyOutcome{});
}

ReplyOutcome call(std::string_view command, const Json& args, FakeDesktop& desktop) {
  UserFileGrants grants;
  return call(command, args, desktop, grants);
}

TEST(ShellServices, RecognisesTheirNamesByThePrefix) {
  EXPECT_TRUE(is_shell_service("plugin:app|name"));
  EXPECT_TRUE(is_shell_service("plugin:anything"));
  EXPECT_FALSE(is_shell_service("list_passkeys"));
  EXPECT_FALSE(is_shell_service("Plugin:app|name"));
  EXPECT_FALSE(is_shell_service("xplugin:app|name"));
}

TEST(ShellServices, AnswerTheApplicationsNameAndVersion) {
  FakeDesktop desktop;
  const ReplyOutcome name = call("plugin:app|name", Json::object(), desktop);
  const ReplyOutcome version = call("plugin:app|version", Json::object(), desktop);
  EXPECT_TRUE(name.ok);
  EXPECT_EQ(name.value, "Zevrin Ostrel");
  EXPECT_TRUE(version.ok);
  EXPECT_EQ(version.value, "1.0.0");
}

// The build setting's default (libs/qvd-fido-core/CMakeLists.txt), which the test build keeps.
TEST(ShellServices, AnswerThePlaygroundsRelyingPartyAsTheCoreUsesIt) {
  FakeDesktop desktop;
  const ReplyOutcome rp_id = call("plugin:app|playground_rp_id", Json::object(), desktop);
  EXPECT_TRUE(rp_id.ok);
  EXPECT_EQ(rp_id.value, "playground.ostrel.zevrin.com");
  EXPECT_EQ(rp_id.value, std::string(qvd::playground_rp_id()));
}

TEST(ShellServices, OpenOnlyUrlsInsideTheScope) {
  FakeDesktop desktop;
  EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "https://fidoalliance.org/"}}, desktop).ok);
  EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "mailto:support@example.com"}}, desktop).ok);
  for (const char* refused : {"file:///etc/passwd", "ftp://example.com/", "javascript:alert(1)", "example.com"}) {
    const ReplyOutcome outcome = call("plugin:opener|open_url", {{"url", refused}}, desktop);
    EXPECT_FALSE(outcome.ok) << refused;
    EXPECT_NE(outcome.error.find(refused), std::string::npos) << outcome.error;
  }
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{"https://fidoalliance.org/", "mailto:support@example.com"}));
}

struct RefusedCase {
  std::string argument;  // the URL or path
  std::string error;
};

TEST(ShellServices, NameWhyAUrlIsRefusedAndQuoteItOnlyAsAShortEscapedPrefix) {
  const std::string long_url = "https://example.com/" + std::string(5000, 'a');
  const RefusedCase kCases[] = {
      {"javascript:alert(1)",
       "not allowed to open URL `javascript:alert(1)`: only mailto:, tel:, http:// and https:// URLs are opened"},
      {"https://bank.example@evil.example/",
       "not allowed to open URL `https://bank.example@evil.example/`: a user name (\"@\") or a backslash in the host "
       "part is not accepted"},
      {"https:///path", "not allowed to open URL `https:///path`: an http:// or https:// URL must name a host"},
      {"mailto:a@b.c?attach=/etc/passwd",
       "not allowed to open URL `mailto:a@b.c?attach=/etc/passwd`: only the subject and body fields are accepted"},
      {std::string("https://example.com/\0\n", 22),
       "not allowed to open URL `https://example.com/\\x00\\n`: it holds blanks, control characters or "
       "bidirectional formatting characters"},
      {long_url, "not allowed to open URL `" + long_url.substr(0, 200) + "…`: longer than 2048 characters"},
  };
  FakeDesktop desktop;
  for (const RefusedCase& c : kCases) {
    const ReplyOutcome outcome = call("plugin:opener|open_url", {{"url", c.argument}}, desktop);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
  }
  EXPECT_TRUE(desktop.opened.empty());
}

struct ArgumentCase {
  std::string_view command;
  Json args;
  std::string_view error;
};

TEST(ShellServices, RefuseMissingOrMistypedArgumentsByName) {
  const ArgumentCase kCases[] = {
      {"plugin:opener|open_url", Json::object(),
       "invalid args `url` for command `plugin:opener|open_url`: expected a string"},
      {"plugin:opener|open_url", {{"url", 5}}, "invalid args `url` for command `plugin:opener|open_url`: expected a string"},
      {"plugin:opener|reveal_item_in_dir", {{"path", nullptr}},
       "invalid args `path` for command `plugin:opener|reveal_item_in_dir`: expected a string"},
      {"plugin:dialog|save", {{"defaultPath", 1}}, "invalid args `defaultPath` for command `plugin:dialog|save`: expected a string"},
  };
  FakeDesktop desktop;
  for (const ArgumentCase& c : kCases) {
    const ReplyOutcome outcome = call(c.command, c.args, desktop);
    EXPECT_FALSE(outcome.ok) << c.command;
    EXPECT_EQ(outcome.error, c.error) << c.command;
  }
  EXPECT_TRUE(desktop.opened.empty());
  EXPECT_TRUE(desktop.revealed.empty());
  EXPECT_TRUE(desktop.dialogs.empty());
}

TEST(ShellServices, HandTheSaveDialogItsOptionsAndPassTheChoiceOn) {
  FakeDesktop desktop;
  const Json args = {{"defaultPath", "qvd_20250101_120000.csv"},
                     {"filters", Json::array({{{"name", "CSV"}, {"extensions", Json::array({"csv"})}}})}};
  const ReplyOutcome outcome = call("plugin:dialog|save", args, desktop);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, "/home/user/chosen.csv");
  ASSERT_EQ(desktop.dialogs.size(), 1u);
  EXPECT_EQ(desktop.dialogs[0].default_path, "qvd_20250101_120000.csv");
  ASSERT_EQ(desktop.dialogs[0].filters.size(), 1u);
  EXPECT_EQ(desktop.dialogs[0].filters[0].name, "CSV");
}

TEST(ShellServices, LetTheDialogsAnswerBeWrittenAndNothingElse) {
  FakeDesktop desktop;
  UserFileGrants grants;
  EXPECT_FALSE(grants.may_write("/home/user/chosen.csv"));

  EXPECT_EQ(call("plugin:dialog|save", Json::object(), desktop, grants).value, "/home/user/chosen.csv");

  EXPECT_TRUE(grants.may_write("/home/user/chosen.csv"));
  for (const char* other : {"/home/user/chosen.csv.bak", "/home/user/./chosen.csv", "/home/user/.bashrc", "chosen.csv",
                            "/home/user/chosen.csv/"}) {
    EXPECT_FALSE(grants.may_write(other)) << other;
  }
  EXPECT_FALSE(grants.was_written("/home/user/chosen.csv")) << "chosen is not yet written";
}

TEST(ShellServices, LetNothingBeWrittenWhenTheDialogIsCancelled) {
  FakeDesktop desktop;
  desktop.dialog_answer = nullptr;
  UserFileGrants grants;

  const ReplyOutcome outcome = call("plugin:dialog|save", Json::object(), desktop, grants);

  EXPECT_TRUE(outcome.ok);
  EXPECT_TRUE(outcome.value.is_null());
  EXPECT_FALSE(grants.may_write(""));
  EXPECT_FALSE(grants.may_write("null"));
}

TEST(ShellServices, RevealOnlyFilesTheProgramWroteInThisRun) {
  FakeDesktop desktop;
  UserFileGrants grants;
  grants.allow_writing("/home/user/chosen.csv");
  grants.record_written("/home/user/backup.zevrin");
  const std::string long_path = "/home/user/" + std::string(1000, 'x');

  EXPECT_TRUE(call("plugin:opener|reveal_item_in_dir", {{"path", "/home/user/backup.zevrin"}}, desktop, grants).ok);
  const RefusedCase kRefused[] = {
      {"/home/user/chosen.csv", "cannot reveal `/home/user/chosen.csv`: not a file the program wrote in this run"},
      {"/home/user/.ssh/id_ed25519", "cannot reveal `/home/user/.ssh/id_ed25519`: not a file the program wrote in this run"},
      {"backup.zevrin", "cannot reveal `backup.zevrin`: not a file the program wrote in this run"},
      {"/home/user/a\nb", "cannot reveal `/home/user/a\\nb`: not a file the program wrote in this run"},
      {long_path, "cannot reveal `" + long_path.substr(0, 200) + "…`: not a file the program wrote in this run"},
  };
  for (const RefusedCase& c : kRefused) {
    const ReplyOutcome outcome = call("plugin:opener|reveal_item_in_dir", {{"path", c.argument}}, desktop, grants);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
  }
  EXPECT_EQ(desktop.revealed, std::vector<std::string>{"/home/user/backup.zevrin"});
}

TEST(ShellServices, RefuseOperationsTheyDoNotOffer) {
  FakeDesktop desktop;
  for (const char* command : {"plugin:window|set_size", "plugin:app|identifier", "plugin:fs|read_file", "plugin:",
                              "plugin:opener|open_path"}) {
    const ReplyOutcome outcome = call(command, Json::object(), desktop);
    EXPECT_FALSE(outcome.ok) << command;
    EXPECT_EQ(outcome.error, "shell service `" + std::string(command) + "` is not available");
  }
}

}  // namespace
}  // namespace zo::platform
