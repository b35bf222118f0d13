#pragma once
// What the program's URI scheme answers for one request: the asset the address names, the page
// for a route of the single-page application, or a plain-text refusal. Apart from WebKit's
// request object, so tests and fuzzers reach it with addresses of their own.

#include <string>
#include <string_view>

#include "platform/asset_table.hpp"

namespace zo::platform {

struct AssetAnswer {
  int status;  // 200, 404 or 500
  std::string content_type;
  std::string bytes;
};

// `uri` is the whole address asked for, `path` its path as the web view gives it
// (percent-encoded).
AssetAnswer answer_asset_request(const AssetTable& table, std::string_view uri, const char* path);

}  // namespace zo::platform
