#include "fido/touch_timeout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ctap2/status.hpp"

namespace qvd::fido {
namespace {

constexpr std::string_view kTouchTimeout = "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。";

struct TouchTimeoutCase {
  const char* what;
  Failure failure;
  std::string_view expected;
};

// The decision reads the kind: a time-out maps whatever its words, and the word "タイムアウト"
// elsewhere maps nothing. Kind and status stay as they were.
TEST(MapTouchTimeoutError, FollowsTheKindNotTheWord) {
  const TouchTimeoutCase kCases[] = {
      {"the transport's time-out", fail(FailureKind::Timeout, "応答がタイムアウトしました。"), kTouchTimeout},
      {"a time-out in other words", fail(FailureKind::Timeout, "the key stayed silent"), kTouchTimeout},
      {"a time-out behind a lead-in",
       with_prefix("セキュリティキーのオープンに失敗しました: ", fail(FailureKind::Timeout, "no reply")), kTouchTimeout},
      {"the word in some other failure", fail("キーのタッチ待ちがタイムアウトしました"),
       "キーのタッチ待ちがタイムアウトしました"},
      {"the word in a key status failure", key_status_failure(0x3A, "makeCredential: タイムアウト (30 秒)"),
       "makeCredential: タイムアウト (30 秒)"},
      {"the key's own time-out status", ctap2::ctap_client_status_failure(0x2F), "0x2F CTAP2_ERR_USER_ACTION_TIMEOUT"},
      {"timeout", fail("timeout"), "timeout"},
      {"nothing", fail(""), ""},
  };
  for (const TouchTimeoutCase& c : kCases) {
    const Failure mapped = map_touch_timeout_error(c.failure);
    EXPECT_EQ(mapped.text, c.expected) << c.what;
    EXPECT_EQ(mapped.kind, c.failure.kind) << c.what;
    EXPECT_EQ(mapped.status, c.failure.status) << c.what;
  }
}

}  // namespace
}  // namespace qvd::fido
