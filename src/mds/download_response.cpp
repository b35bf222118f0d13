#include "mds/download_response.hpp"

#include <fmt/format.h>

#include "qvd/text.hpp"

namespace zo::mds {
namespace {

constexpr std::string_view kRateLimitedText =
    "MDS_RATE_LIMITED: FIDO Alliance のサーバーが一時的に取得を制限しています。しばらく時間をおいてからお試しください。";
constexpr long kTooManyRequests = 429;

qvd::Failure body_failure(std::string_view reason) {
  return qvd::fail(fmt::format("MDS_NETWORK: メタデータの受信中にエラーが発生しました ({})", reason));
}

}  // namespace

qvd::Failure download_request_failure(std::string_view reason) {
  return qvd::fail(fmt::format("MDS_NETWORK: FIDO Alliance のサーバーからメタデータを取得できませんでした ({})", reason));
}

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* context) {
  auto& body = *static_cast<ResponseBody*>(context);
  const std::size_t offered = size * count;
  const std::size_t room = body.limit - body.text.size();
  if (offered > room) {
    body.text.append(data, room);
    body.cut = true;
    return room;
  }
  body.text.append(data, offered);
  return offered;
}

qvd::Result<std::string> response_outcome(CURLcode outcome, long status, std::string_view error_text,
                                          ResponseBody body) {
  if (outcome != CURLE_OK && !(outcome == CURLE_WRITE_ERROR && body.cut)) {
    if (status == kTooManyRequests) return qvd::fail(std::string(kRateLimitedText));
    // libcurl's texts may carry what the server sent (a redirect's address, say).
    const std::string reason = qvd::quoted_prefix(error_text.empty() ? curl_easy_strerror(outcome) : error_text);
    // Once a successful status has arrived, what fails is the reading of its body.
    if (status >= 200 && status < 300) return body_failure(reason);
    return download_request_failure(reason);
  }
  if (const auto invalid = qvd::find_invalid_utf8(body.text)) {
    return body_failure(fmt::format("invalid utf-8 sequence from index {}", *invalid));
  }
  return std::move(body.text);
}

}  // namespace zo::mds
