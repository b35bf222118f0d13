#include "mds/download.hpp"

#include <curl/curl.h>

#include <memory>

#include "mds/download_response.hpp"

namespace zo::mds {
namespace {

constexpr long kMaxRedirects = 10;

struct CurlFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// libcurl's global set-up is not thread-safe; done once, before the first handle.
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

qvd::Result<std::string> download_mds_blob(const DownloadSettings& settings) {
  if (!curl_ready()) return download_request_failure("the HTTPS client could not be initialised");
  std::unique_ptr<CURL, CurlFree> handle(curl_easy_init());
  if (!handle) return download_request_failure("the HTTPS client could not be initialised");
  CURL* curl = handle.get();

  char error_text[CURL_ERROR_SIZE] = {};
  ResponseBody body{.text = {}, .limit = settings.max_body_bytes};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_URL, settings.url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.time_limit.count()));
  // Signals cannot be used for time limits on a worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  if (settings.test_ca_file) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, settings.test_ca_file->c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }

  const CURLcode outcome = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return response_outcome(outcome, status, error_text, std::move(body));
}

}  // namespace zo::mds
