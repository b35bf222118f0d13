// The download's reading of the server's answer, without a server: the body cap and the
// outcome for each way a transfer ends.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "mds/download_response.hpp"

namespace zo::mds {
namespace {

constexpr std::string_view kRequestFailure = "MDS_NETWORK: FIDO Alliance のサーバーからメタデータを取得できませんでした (";
constexpr std::string_view kBodyFailure = "MDS_NETWORK: メタデータの受信中にエラーが発生しました (";
constexpr std::string_view kRateLimited =
    "MDS_RATE_LIMITED: FIDO Alliance のサーバーが一時的に取得を制限しています。しばらく時間をおいてからお試しください。";

std::string request_failure(std::string_view reason) { return std::string(kRequestFailure) + std::string(reason) + ")"; }
std::string body_failure(std::string_view reason) { return std::string(kBodyFailure) + std::string(reason) + ")"; }

struct OutcomeCase {
  CURLcode outcome;
  long status;
  std::string error_text;
  ResponseBody body;
  std::string expected;  // the body, or the failure text
  bool ok;
};

TEST(DownloadResponse, EachWayATransferEndsHasItsOutcome) {
  const std::string long_text(300, 'x');
  const OutcomeCase kCases[] = {
      {CURLE_OK, 200, "", {"header.payload.sig", 64}, "header.payload.sig", true},
      // Stopped at the cap: what was read is the body.
      {CURLE_WRITE_ERROR, 200, "Failure writing output", {"header.pay", 10, true}, "header.pay", true},
      {CURLE_WRITE_ERROR, 200, "Failure writing output", {"header.pay", 64}, body_failure("Failure writing output"), false},
      {CURLE_PARTIAL_FILE, 200, "transfer closed", {"only", 64}, body_failure("transfer closed"), false},
      {CURLE_HTTP_RETURNED_ERROR, 429, "The requested URL returned error: 429", {"", 64}, std::string(kRateLimited), false},
      {CURLE_HTTP_RETURNED_ERROR, 503, "The requested URL returned error: 503", {"", 64},
       request_failure("The requested URL returned error: 503"), false},
      // Without a text of libcurl's own, the result code's text.
      {CURLE_COULDNT_CONNECT, 0, "", {"", 64}, request_failure("Couldn't connect to server"), false},
      // libcurl's texts may carry the server's words: escaped, and cut to a short prefix.
      {CURLE_UNSUPPORTED_PROTOCOL, 302, "Protocol \"a\nb\" not supported", {"", 64},
       request_failure("Protocol \"a\\nb\" not supported"), false},
      {CURLE_OPERATION_TIMEDOUT, 0, long_text, {"", 64}, request_failure(std::string(200, 'x') + "…"), false},
      {CURLE_OK, 200, "", {"abc\xE9t", 64}, body_failure("invalid utf-8 sequence from index 3"), false},
  };
  for (const OutcomeCase& c : kCases) {
    const auto answer = response_outcome(c.outcome, c.status, c.error_text, c.body);
    ASSERT_EQ(answer.ok(), c.ok) << c.expected;
    EXPECT_EQ(c.ok ? *answer : answer.error(), c.expected);
  }
}

TEST(DownloadResponse, KeepsTheBodyUpToItsCapAndThenStopsTheTransfer) {
  ResponseBody body{.text = {}, .limit = 8};
  std::string chunk = "abcde";
  EXPECT_EQ(keep_body(chunk.data(), 1, chunk.size(), &body), 5u);
  EXPECT_FALSE(body.cut);
  EXPECT_EQ(keep_body(chunk.data(), 1, chunk.size(), &body), 3u);
  EXPECT_TRUE(body.cut);
  EXPECT_EQ(body.text, "abcdeabc");
}

}  // namespace
}  // namespace zo::mds
