#include "platform/asset_request.hpp"

#include <glib.h>

#include <memory>

#include "platform/navigation_policy.hpp"

namespace zo::platform {
namespace {

AssetAnswer plain_text(int status, std::string text) { return AssetAnswer{status, "text/plain", std::move(text)}; }

}  // namespace

AssetAnswer answer_asset_request(const AssetTable& table, std::string_view uri, const char* path) {
  if (!is_app_address(uri)) return plain_text(404, "Not found");
  std::unique_ptr<char, decltype(&g_free)> unescaped(g_uri_unescape_string(path, nullptr), &g_free);
  if (!unescaped) return plain_text(404, "Not found");
  const Asset* asset = resolve_asset(table, unescaped.get());
  if (asset == nullptr) return plain_text(404, "Not found");
  std::optional<std::string> bytes = decompress_asset(*asset);
  if (!bytes) return plain_text(500, "The embedded file is damaged");
  return AssetAnswer{200, std::string(asset->content_type), std::move(*bytes)};
}

}  // namespace zo::platform
