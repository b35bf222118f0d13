#include "pipeline/command_channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zo::pipeline {
namespace {

// Collects what a Reply delivers.
struct Delivered {
  std::mutex mutex;
  std::vector<ReplyOutcome> outcomes;

  Reply::Deliver sink() {
    return [this](ReplyOutcome outcome) {
      std::lock_guard lock(mutex);
      outcomes.push_back(std::move(outcome));
    };
  }
};

TEST(Reply, DeliversTheFirstAnswerOnly) {
  Delivered delivered;
  {
    Reply reply(delivered.sink());
    reply.ok(nlohmann::ordered_json{{"count", 2}});
    reply.error("too late");
    reply.ok(3);
  }
  ASSERT_EQ(delivered.outcomes.size(), 1u);
  EXPECT_TRUE(delivered.outcomes[0].ok);
  EXPECT_EQ(delivered.outcomes[0].value, (nlohmann::ordered_json{{"count", 2}}));
}

TEST(Reply, CopiesShareOneAnswer) {
  Delivered delivered;
  {
    Reply reply(delivered.sink());
    const Reply copy = reply;
    copy.error("PIN_REQUIRED");
    reply.ok(nullptr);
  }
  ASSERT_EQ(delivered.outcomes.size(), 1u);
  EXPECT_FALSE(delivered.outcomes[0].ok);
  EXPECT_EQ(delivered.outcomes[0].error, "PIN_REQUIRED");
}

TEST(Reply, ADroppedUnansweredReplyStillAnswersThePage) {
  Delivered delivered;
  {
    Reply reply(delivered.sink());
    const Reply copy = reply;
  }
  ASSERT_EQ(delivered.outcomes.size(), 1u);
  EXPECT_FALSE(delivered.outcomes[0].ok);
  EXPECT_EQ(delivered.outcomes[0].error, kUnansweredCommandText);
}

TEST(Reply, NothingIsDeliveredBeforeAnAnswerOrTheLastCopyGoes) {
  Delivered delivered;
  std::optional<Reply> kept(std::in_place, delivered.sink());
  { const Reply copy = *kept; }
  EXPECT_TRUE(delivered.outcomes.empty());
  kept.reset();
  EXPECT_EQ(delivered.outcomes.size(), 1u);
}

TEST(Reply, ThreadsRacingToAnswerDeliverExactlyOnce) {
  for (int round = 0; round < 50; ++round) {
    Delivered delivered;
    {
      Reply reply(delivered.sink());
      std::atomic<bool> go{false};
      std::vector<std::thread> threads;
      for (int i = 0; i < 8; ++i) {
        threads.emplace_back([reply, i, &go] {
          while (!go.load()) std::this_thread::yield();
          if (i % 2 == 0) {
            reply.ok(i);
          } else {
            reply.error("thread " + std::to_string(i));
          }
        });
      }
      go = true;
      for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(delivered.outcomes.size(), 1u) << "round " << round;
  }
}

TEST(Reply, TheLastCopyMayGoOnAnotherThread) {
  Delivered delivered;
  std::thread worker([reply = Reply(delivered.sink())] {});
  worker.join();
  ASSERT_EQ(delivered.outcomes.size(), 1u);
  EXPECT_EQ(delivered.outcomes[0].error, kUnansweredCommandText);
}

}  // namespace
}  // namespace zo::pipeline
