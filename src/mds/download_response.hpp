#pragma once
// What the metadata download makes of the server's answer once libcurl has read it: the body
// kept up to its cap, and the outcome with its failure text. Apart from the transfer itself,
// so tests and fuzzers reach it with answers of their own.

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "qvd/result.hpp"

namespace zo::mds {

struct ResponseBody {
  std::string text;
  std::size_t limit;
  bool cut = false;  // more arrived than the limit; the transfer was then stopped
};

// The failure of an exchange that ended before the body, for `reason`.
qvd::Failure download_request_failure(std::string_view reason);

// libcurl's write callback; `context` is a ResponseBody. Keeps bytes up to the limit; beyond
// it, a short count ends the transfer, which response_outcome then treats as the end of the
// body rather than as an error.
std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* context);

// The body, or the failure download_mds_blob answers (see download.hpp) for the transfer's
// result, the HTTP status (0 when none arrived) and libcurl's error text (empty when it gave
// none). The error text is quoted as a short prefix with control characters escaped.
qvd::Result<std::string> response_outcome(CURLcode outcome, long status, std::string_view error_text,
                                          ResponseBody body);

}  // namespace zo::mds
