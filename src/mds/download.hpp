#pragma once
// The one network exchange of the application: a GET of the MDS3 BLOB over HTTPS. Server
// certificates are checked against the system's trust store, redirects may lead only to other
// HTTPS addresses, a proxy is taken from the usual environment variables (https_proxy,
// no_proxy, ...), one time limit covers the whole exchange, and the body is read up to a cap.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "qvd/result.hpp"
#include "support/file_size_limits.hpp"

namespace zo::mds {

inline constexpr std::chrono::milliseconds kMdsDownloadTimeout = std::chrono::seconds(90);
// What is downloaded is kept as mds.jwt and read again: the file's bound.
inline constexpr std::size_t kMdsBlobMaxBytes = support::kMaxMetadataBlobFileBytes;

struct DownloadSettings {
  std::string url;
  std::chrono::milliseconds time_limit = kMdsDownloadTimeout;
  // Reading stops here without an error; a longer BLOB arrives cut and fails verification.
  std::size_t max_body_bytes = kMdsBlobMaxBytes;
  // Tests only: trust the CA certificates in this PEM file instead of the system's store, so a
  // local test server can be reached.
  std::optional<std::filesystem::path> test_ca_file;
};

// The response body as text (UTF-8), or:
//   "MDS_RATE_LIMITED: FIDO Alliance のサーバーが一時的に取得を制限しています。しばらく時間をおいてからお試しください。"
//     for the status 429;
//   "MDS_NETWORK: FIDO Alliance のサーバーからメタデータを取得できませんでした ({})" with the
//     client's error text for every other failure before the body (name lookup, connection,
//     TLS, redirect, time limit, status 400 and above);
//   "MDS_NETWORK: メタデータの受信中にエラーが発生しました ({})" when reading the body fails
//     or the body is not UTF-8.
qvd::Result<std::string> download_mds_blob(const DownloadSettings& settings);

}  // namespace zo::mds
