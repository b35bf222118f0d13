#include "platform/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "platform/app_address.hpp"
#include "platform/asset_request.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/response_headers.hpp"

namespace zo::platform {
namespace {

GInputStream* stream_of(std::string bytes) {
  auto* owned = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  return stream;
}

void serve(WebKitURISchemeRequest* request, gpointer table) {
  AssetAnswer body = answer_asset_request(*static_cast<const AssetTable*>(table),
                                         webkit_uri_scheme_request_get_uri(request),
                                         webkit_uri_scheme_request_get_path(request));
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
