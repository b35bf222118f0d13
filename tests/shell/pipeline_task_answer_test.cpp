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
                   "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xC3"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pipeline_test
