// How a task answers from its body's outcome, by the command's rule.

#include <gtest/gtest.h>

#include "pipeline/task_answer.hpp"
#include "pipeline_support.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using zo::pipeline::AnswerRule;
using Outcome = zo::JobOutcome<qvd::Result<Json>>;

Outcome completed(qvd::Result<Json> result) { return Outcome{std::move(result), {}}; }
Outcome did_not_complete(std::string description) { return Outcome{std::nullopt, std::move(description)}; }

struct AnswerCase {
  std::string name;
  AnswerRule rule;
  Outcome outcome;
  bool ok;
  Json value;
  std::string error;
};

class TaskAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TaskAnswerTest, AnswersByTheRule) {
  const AnswerCase& c = GetParam();
  CaughtReply caught;
  zo::pipeline::answer_task(c.rule, c.outcome, caught.reply());
  ASSERT_TRUE(caught.answered());
  EXPECT_EQ(caught.outcome().ok, c.ok);
  EXPECT_EQ(caught.outcome().value, c.value);
  EXPECT_EQ(caught.outcome().error, c.error);
}

const Json kRecord = Json{{"b", 1}, {"a", "two"}};
const Json kNonAscii = Json{{"名前", Json::array({"経理部 \xF0\x9F\x94\x91", "\x7F"})}};

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskAnswerTest,
    ::testing::Values(
        AnswerCase{"Result", AnswerRule::body_outcome, completed(kRecord), true, kRecord, ""},
        AnswerCase{"NullResult", AnswerRule::body_outcome, completed(Json(nullptr)), true, Json(nullptr), ""},
        AnswerCase{"ErrorTextUnchanged", AnswerRule::body_outcome, completed(qvd::fail("PIN_BLOCKED: 0x32 x")), false,
                   Json(), "PIN_BLOCKED: 0x32 x"},
        AnswerCase{"BodyDidNotComplete", AnswerRule::body_outcome, did_not_complete("boom"), false, Json(),
                   "タスク実行エラー: boom"},
        AnswerCase{"UninstallDidNotComplete", AnswerRule::uninstall, did_not_complete("boom"), false, Json(),
                   "アンインストール処理に失敗しました: boom"},
        AnswerCase{"UninstallResult", AnswerRule::uninstall, completed(kRecord), true, kRecord, ""},
        AnswerCase{"CancelWithError", AnswerRule::always_null, completed(qvd::fail("x")), true, Json(nullptr), ""},
        AnswerCase{"CancelDidNotComplete", AnswerRule::always_null, did_not_complete("boom"), true, Json(nullptr), ""},
        AnswerCase{"CancelWithValue", AnswerRule::always_null, completed(Json(true)), true, Json(nullptr), ""},
        AnswerCase{"UnwritableResult", AnswerRule::body_outcome, completed(Json("\xC3")), false, Json(),
                   "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xC3"},
        AnswerCase{"UnwritableMemberName", AnswerRule::body_outcome, completed(Json{{"ok", 1}, {"\xFF", 2}}), false,
                   Json(), "[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF"},
        AnswerCase{"UnwritableDeepSurrogate", AnswerRule::body_outcome,
                   completed(Json::array({Json{{"a", Json::array({"x", "\xED\xA0\x80"})}}})), false, Json(),
                   "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xA0"},
        AnswerCase{"NonAsciiResult", AnswerRule::body_outcome, completed(kNonAscii), true, kNonAscii, ""}),
    [](const auto& info) { return info.param.name; });

// A result its body wrote goes on as written; what is not a result answers as for any task.
TEST(WrittenTaskAnswer, PassesTheTextOnAsWritten) {
  using Written = zo::JobOutcome<qvd::Result<zo::pipeline::WrittenJson>>;
  CaughtReply written;
  zo::pipeline::answer_task(AnswerRule::body_outcome, Written{zo::pipeline::WrittenJson{"[1,2]"}, {}}, written.reply());
  EXPECT_TRUE(written.outcome().ok);
  EXPECT_EQ(written.outcome().written, "[1,2]");
  CaughtReply failed;
  zo::pipeline::answer_task(AnswerRule::body_outcome, Written{qvd::fail("no ledger"), {}}, failed.reply());
  EXPECT_FALSE(failed.outcome().ok);
  EXPECT_EQ(failed.outcome().error, "no ledger");
  CaughtReply unfinished;
  zo::pipeline::answer_task(AnswerRule::body_outcome, Written{std::nullopt, "boom"}, unfinished.reply());
  EXPECT_EQ(unfinished.outcome().error, "タスク実行エラー: boom");
}

}  // namespace
}  // namespace pipeline_test
