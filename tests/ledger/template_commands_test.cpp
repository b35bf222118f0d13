// The template's commands through their declarations: what they answer, what they write and
// what they log.

#include "ledger/template_commands.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "ledger_folder.hpp"
#include "shell/pipeline_support.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using testing::read_bytes;
using testing::write_bytes;

// Runs template commands by name, as a dispatcher would: run finds the entry in
// template_commands(), gives its plan the JSON arguments and env, and calls the body that the plan
// returns. A failure of the plan or of the body reaches the test as the same kind of Result. The
// tests then compare the answer, the bytes in the ledger's folder and the log seen through
// lines().
class TemplateCommands : public pipeline_test::LoggedTest {
 protected:
  qvd::Result<qvd::Json> run(std::string_view name, qvd::Json args = qvd::Json::object()) {
    for (const TemplateCommand& command : template_commands()) {
      if (command.spec.name != name) continue;
      // Moving args inside the loop is fine because this pass ends in a return.
      pipeline::CommandArgs read(name, std::move(args));
      // The plan is taken as a TaskPlan; a command holding another alternative would make std::get
      // throw and fail the test.
      auto body = std::get<TemplateCommand::TaskPlan>(command.plan)(read, env);
      if (!body) return body.failure();
      return (*body)();
    }
    return qvd::fail("no such command");
  }

  qvd::Result<qvd::Json> save(const qvd::Json& fields, std::uint32_t version = 0) {
    return run("save_ledger_template", {{"template", {{"version", version}, {"fields", fields}}}});
  }

  LedgerFolder ledger;
  // Built from ledger, so it must stay declared after it: members are initialized in declaration
  // order.
  TemplateCommandEnv env{ledger.data_folder()};
};

// The blanks around the label and the doubled option are there to be cleaned by a save: the answer
// has 部署 and a single 総務.
const qvd::Json kField = {{"id", "f1"}, {"label", " 部署 "}, {"fieldType", "select"}, {"options", {"総務", "総務"}}};

TEST_F(TemplateCommands, WithoutATemplateTheEmptyOneIsAnsweredSilently) {
  auto answer = run("get_ledger_template");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->dump(), R"({"version":0,"updatedAt":null,"fields":[]})");
  EXPECT_TRUE(lines().empty());
}

TEST_F(TemplateCommands, ASaveIsAnsweredStoredAndLogged) {
  auto saved = save(qvd::Json::array({kField}), 9);
  ASSERT_TRUE(saved.ok()) << saved.error();
  // The 9 sent along is ignored; with nothing stored the count starts at 0 and rises to 1.
  EXPECT_EQ((*saved)["version"], 1);
  const std::string stamp = (*saved)["updatedAt"];
  // The fraction has no digits or 3, 6 or 9 of them, and the offset is written as +00:00, not Z.
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << stamp;
  EXPECT_EQ((*saved)["fields"].dump(),
            R"([{"id":"f1","label":"部署","fieldType":"select","required":false,"defaultValue":null,)"
            R"("options":["総務"],"min":null,"max":null,"maxLength":null,"archived":false}])");
  EXPECT_EQ(*run("get_ledger_template"), *saved);
  // A single line although a get ran just before: a successful get logs nothing.
  EXPECT_EQ(lines(), std::vector<std::string>{"[INFO][zevrin_ostrel_lib::app_log] Save ledger template succeeded"});

  // Saving no fields does not delete f1; it comes back marked as archived.
  auto emptied = save(qvd::Json::array());
  ASSERT_TRUE(emptied.ok()) << emptied.error();
  EXPECT_EQ((*emptied)["version"], 2);
  EXPECT_EQ((*emptied)["fields"][0]["archived"], true);
}

TEST_F(TemplateCommands, ARefusedSaveWritesNothingAndIsLogged) {
  ASSERT_TRUE(save(qvd::Json::array({kField})).ok());
  // Kept as whole bytes, so a refused save that touched just the version or the time would show
  // too.
  const std::string stored = read_bytes(ledger.template_file());
  qvd::Json changed = kField;
  changed["fieldType"] = "text";
  auto refused = save(qvd::Json::array({changed}));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "TEMPLATE_INVALID: 項目「部署」の種類は変更できません。");
  EXPECT_EQ(read_bytes(ledger.template_file()), stored);
  EXPECT_EQ(lines().back(),
            "[WARN][zevrin_ostrel_lib::app_log] Save ledger template failed: TEMPLATE_INVALID: 項目「部署」の種類は変更"
            "できません。");
}

TEST_F(TemplateCommands, ADamagedTemplateFailsBothAndStaysAsItIs) {
  write_bytes(ledger.template_file(), "{\"fields\": null}");
  // Column 15 is the last letter of null, counted from 1.
  const std::string failure =
      "台帳テンプレートの解析に失敗しました: invalid type: null, expected a sequence at line 1 "
      "column 15";
  // A save reads the stored template first, so a file that does not parse stops it before anything
  // is written over.
  EXPECT_EQ(run("get_ledger_template").error(), failure);
  EXPECT_EQ(save(qvd::Json::array({kField})).error(), failure);
  EXPECT_EQ(read_bytes(ledger.template_file()), "{\"fields\": null}");
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "[WARN][zevrin_ostrel_lib::app_log] Load ledger template failed: " + failure,
                         "[WARN][zevrin_ostrel_lib::app_log] Save ledger template failed: " + failure,
                     }));
}

TEST_F(TemplateCommands, ATemplateThatDoesNotReadIsRefusedAsAnArgument) {
  // A braced list of pairs that start with a string becomes a JSON object and other lists become
  // arrays, hence the extra braces that make "fields" an array of one object.
  const std::pair<qvd::Json, std::string> cases[] = {
      {{{"fields", {{{"label", "L"}, {"fieldType", "text"}}}}}, "missing field `id`"},
      {{{"fields", {{{"id", "f"}, {"label", "L"}, {"fieldType", "Text"}}}}},
       "unknown variant `Text`, expected one of `text`, `multilineText`, `number`, `date`, `select`, `checkbox`"},
      {{{"version", -1}}, "invalid value: integer out of range, expected an integer from 0 to 4294967295"},
      {{{"fields", {{{"id", "f"}, {"label", "L"}, {"fieldType", "text"}, {"options", nullptr}}}}},
       "invalid type: null, expected a sequence"},
  };
  for (const auto& [ledger_template, reason] : cases) {
    EXPECT_EQ(run("save_ledger_template", {{"template", ledger_template}}).error(),
              "invalid args `template` for command `save_ledger_template`: " + reason);
  }
  // These requests fail before the save proper, unlike one refused by the template's rules: no
  // file appears and no line is logged.
  EXPECT_FALSE(std::filesystem::exists(ledger.template_file()));
  EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace zo::ledger
