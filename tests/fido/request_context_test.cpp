// The request context's cancel token: what a long request sees of its cancel request, and of a
// cancel that came before it started.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "fido/request_context.hpp"
#include "service_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::ServiceOverSoftKeys;
using qvd::fido::begin_request;
using qvd::fido::RequestContext;

struct LongKind {
  const char* name;
  qvd::ServiceRequest start;
  qvd::ServiceRequest cancel;        // the cancel request that names it
  qvd::ServiceRequest other_cancel;  // the other long request's
};

std::vector<LongKind> long_kinds() {
  return {
      {"enrolment", qvd::StartBioEnroll{}, qvd::CancelBioEnroll{}, qvd::CancelReset{}},
      {"reset wizard", qvd::StartResetWizard{}, qvd::CancelReset{}, qvd::CancelBioEnroll{}},
      {"plain reset", qvd::ResetDevice{}, qvd::CancelReset{}, qvd::CancelBioEnroll{}},
  };
}

bool is_long_kind(const qvd::ServiceRequest& request) {
  return std::holds_alternative<qvd::StartBioEnroll>(request) ||
         std::holds_alternative<qvd::StartResetWizard>(request) || std::holds_alternative<qvd::ResetDevice>(request);
}

// What a long request does while it waits for a touch: it holds the device lock and blocks
// until its token stops. A cancel that never arrives ends the wait after 10 s, so a failing
// test fails instead of hanging. Answers whether the wait ended by the cancel.
bool wait_for_cancel(const RequestContext& context, std::promise<void>& waiting) {
  std::unique_lock device(context.service.state().device_lock);
  std::mutex wake_lock;
  std::condition_variable_any wake;
  std::unique_lock lock(wake_lock);
  waiting.set_value();
  wake.wait_for(lock, context.cancel, 10s, [] { return false; });
  return context.cancel.stop_requested();
}

TEST(RequestContext, ACancelDuringAWaitingRequestIsSeenThroughItsContext) {
  for (LongKind& kind : long_kinds()) {
    ServiceOverSoftKeys env;
    const RequestContext context = begin_request(env.service, kind.start, qvd::discarding_sink());
    std::promise<void> waiting;
    auto cancelled = std::async(std::launch::async, [&] { return wait_for_cancel(context, waiting); });
    waiting.get_future().wait();

    auto answer = env.run(std::move(kind.cancel));
    ASSERT_TRUE(answer.ok()) << kind.name;
    EXPECT_TRUE(cancelled.get()) << kind.name;
  }
}

TEST(RequestContext, OnlyItsOwnCancelRequestStopsALongRequest) {
  for (LongKind& kind : long_kinds()) {
    ServiceOverSoftKeys env;
    const RequestContext context = begin_request(env.service, kind.start, qvd::discarding_sink());
    ASSERT_TRUE(env.run(std::move(kind.other_cancel)).ok()) << kind.name;
    EXPECT_FALSE(context.cancel.stop_requested()) << kind.name;
    ASSERT_TRUE(env.run(std::move(kind.cancel)).ok()) << kind.name;
    EXPECT_TRUE(context.cancel.stop_requested()) << kind.name;
  }
}

TEST(RequestContext, AStaleCancelDoesNotCancelTheNextRequest) {
  for (LongKind& kind : long_kinds()) {
    ServiceOverSoftKeys env;
    const qvd::ServiceRequest cancel = kind.cancel;
    ASSERT_TRUE(env.run(cancel).ok()) << kind.name;

    const RequestContext next = begin_request(env.service, kind.start, qvd::discarding_sink());
    EXPECT_FALSE(next.cancel.stop_requested()) << kind.name;
    // The token is live: a cancel that comes now still reaches the request.
    ASSERT_TRUE(env.run(cancel).ok()) << kind.name;
    EXPECT_TRUE(next.cancel.stop_requested()) << kind.name;
  }
}

TEST(RequestContext, KindsNoCancelNamesCannotBeCancelledNorForgetAStaleCancel) {
  ServiceOverSoftKeys env;
  for (const qvd::ServiceRequest& request : fido_test::every_kind()) {
    if (is_long_kind(request)) continue;
    ASSERT_TRUE(env.run(qvd::CancelBioEnroll{}).ok());
    ASSERT_TRUE(env.run(qvd::CancelReset{}).ok());
    const RequestContext context = begin_request(env.service, request, qvd::discarding_sink());
    const auto name = qvd::request_wire_name(request);
    EXPECT_FALSE(context.cancel.stop_possible()) << name;
    EXPECT_TRUE(env.service.state().bio_enroll_cancel.requested()) << name;
    EXPECT_TRUE(env.service.state().reset_cancel.requested()) << name;
  }
}

}  // namespace
