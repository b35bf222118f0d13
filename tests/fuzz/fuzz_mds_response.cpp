// Fuzzes what the metadata download makes of the server's answer: the body offered in chunks
// of any size to the write callback under a small cap, then the outcome for any transfer
// result, HTTP status and libcurl error text.
//
// The kept body is always the start of what was offered and never longer than the cap; a body
// is answered only for a transfer that completed (or was stopped at the cap) and only when it
// is UTF-8; every failure text is one of the download's own, valid UTF-8, free of control
// characters and short, whatever libcurl or the server said.
//
// Input: the transfer's result code (1 byte), the HTTP status (2 bytes), the cap (1 byte), the
// error text's length and bytes, then chunks, each a length and that many bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mds/download_response.hpp"
#include "qvd/text.hpp"

#include "fuzz_check.hpp"
#include "input_reader.hpp"

namespace {

constexpr std::size_t kMaxFailureBytes = 2048;
constexpr std::string_view kRateLimitedLeadIn = "MDS_RATE_LIMITED: ";
constexpr std::string_view kNetworkLeadIn = "MDS_NETWORK: ";

void check_failure_text(const std::string& text, bool rate_limited) {
  FUZZ_CHECK(text.starts_with(rate_limited ? kRateLimitedLeadIn : kNetworkLeadIn) && text.size() <= kMaxFailureBytes);
  // Valid UTF-8 free of control characters (C1 ones included): what escaping leaves as it is.
  FUZZ_CHECK(qvd::is_valid_utf8(text) && !qvd::has_control_characters(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader input(data, size);
  const auto outcome = static_cast<CURLcode>(input.number(1) % CURL_LAST);
  const long status = static_cast<long>(input.number(2) % 1000);
  zo::mds::ResponseBody body{.text = {}, .limit = input.number(1)};
  const std::string error_text(input.bytes(input.number(1)));

  // Offered as libcurl offers it, until the callback takes less than it was offered.
  std::string offered;
  while (!input.empty()) {
    std::string chunk(input.bytes(input.number(1)));
    const std::size_t kept = zo::mds::keep_body(chunk.data(), 1, chunk.size(), &body);
    offered += chunk;
    FUZZ_CHECK(body.text.size() <= body.limit && offered.starts_with(body.text));
    FUZZ_CHECK(body.cut == (offered.size() > body.limit));
    FUZZ_CHECK(kept == (body.cut ? chunk.size() - (offered.size() - body.text.size()) : chunk.size()));
    if (kept < chunk.size()) break;
  }

  const zo::mds::ResponseBody kept = body;
  const auto answer = zo::mds::response_outcome(outcome, status, error_text, std::move(body));
  const bool completed = outcome == CURLE_OK || (outcome == CURLE_WRITE_ERROR && kept.cut);
  if (answer.ok()) {
    FUZZ_CHECK(completed && *answer == kept.text && qvd::is_valid_utf8(*answer));
  } else {
    FUZZ_CHECK(!completed || !qvd::is_valid_utf8(kept.text));
    check_failure_text(answer.error(), !completed && status == 429);
  }
  return 0;
}
