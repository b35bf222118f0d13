#include "platform/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "platform/app_address.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/navigation_policy.hpp"
#include "platform/response_headers.hpp"

namespace zo::platform {
namespace {

struct Body {
  int status;
  std::string content_type;
  std::string bytes;
};

Body plain_text(int status, std::string text) { return Body{status, "text/plain", std::move(text)}; }

Body answer(const AssetTable& table, WebKitURISchemeRequest* request) {
  if (!is_app_address(webkit_uri_scheme_request_get_uri(request))) return plain_text(404, "Not found");
  std::unique_ptr<char, decltype(&g_free)> path(g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr),
                                                &g_free);
  if (!path) return plain_text(404, "Not found");
  const Asset* asset = resolve_asset(table, path.get());
  if (asset == nullptr) return plain_text(404, "Not found");
  std::optional<std::string> bytes = decompress_asset(*asset);
  if (!bytes) return plain_text(500, "The embedded file is damaged");
  return Body{200, std::string(asset->content_type), std::move(*bytes)};
}

GInputStream* stream_of(std::string bytes) {
  auto* owned = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  return stream;
}

void serve(WebKitURISchemeRequest* request, gpointer table) {
  Body body = answer(*static_cast<const AssetTable*>(table), request);
  const auto length = static_cast<gint64>(body.bytes.size());
  GObjectPtr<GInputStream> stream(stream_of(std::move(body.bytes)));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(body.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const ResponseHeader& header : kAssetResponseHeaders) {
    soup_message_headers_append(headers, std::string(header.name).c_str(), std::string(header.value).c_str());
  }
  // The headers replace everything set before, the content type's header included, so the type
  // goes in with them as well as through the response's own setter.
  soup_message_headers_set_content_type(headers, body.content_type.c_str(), nullptr);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_response_set_content_type(response.get(), body.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetTable& table) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve, const_cast<AssetTable*>(&table), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zo::platform
