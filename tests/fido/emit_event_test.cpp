// Progress events reach the request's sink only when they can be written as JSON.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fido/emit_event.hpp"
#include "fido/reset_progress.hpp"
#include "log_capture.hpp"

namespace {

using fido_test::LogCapture;
using fido_test::LogLine;
using qvd::Json;

struct Received {
  std::string event;
  Json payload;
  bool operator==(const Received&) const = default;
};

qvd::EventSink sink_into(std::vector<Received>& received) {
  return qvd::EventSink{&received, [](void* context, std::string_view event, Json payload) {
                          static_cast<std::vector<Received>*>(context)->push_back({std::string(event), std::move(payload)});
                        }};
}

TEST(EmitEvent, APayloadThatWritesAsJsonIsHandedOver) {
  std::vector<Received> received;
  qvd::fido::emit_reset_progress(sink_into(received), qvd::fido::ResetStep::WaitingForTouch, "タッチ", "Key {}");
  qvd::fido::emit_reset_progress(sink_into(received), qvd::fido::ResetStep::Error, "失敗", std::nullopt);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].event, "reset-progress");
  EXPECT_EQ(received[0].payload.dump(), R"({"step":"waitingForTouch","message":"タッチ","targetDeviceName":"Key {}"})");
  EXPECT_EQ(received[1].payload.dump(), R"({"step":"error","message":"失敗","targetDeviceName":null})");
}

TEST(EmitEvent, APayloadThatCannotBeWrittenIsLoggedAndDropped) {
  LogCapture log;
  std::vector<Received> received;
  qvd::fido::emit_reset_progress(sink_into(received), qvd::fido::ResetStep::WaitingForUnplug, "外して",
                                 std::string("Key \xff"));
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(log.taken(),
            (std::vector<LogLine>{{qvd::LogLevel::Warn, "qvd_fido_core::device::events",
                                   "[EventSink] Failed to serialize event reset-progress: [json.exception.type_error.316] "
                                   "invalid UTF-8 byte at index 4: 0xFF"}}));
}

}  // namespace
