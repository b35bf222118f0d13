#include "platform/gtk/page_bridge.hpp"

#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include <openssl/crypto.h>

#include "platform/bridge_message.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/main_loop.hpp"

namespace zo::platform {
namespace {

// The page's pending promise for one message. A Reply delivers exactly once (an unanswered
// one delivers when it is dropped), so the delivery owns and ends this.
struct PendingAnswer {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bool as_text;  // answer as JSON text, the form the message came in
};

void answer_on_main_loop(PendingAnswer* pending, const std::string& envelope) {
  JSCValue* value = pending->as_text ? jsc_value_new_string(pending->context, envelope.c_str())
                                     : jsc_value_new_from_json(pending->context, envelope.c_str());
  webkit_script_message_reply_return_value(pending->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

pipeline::Reply reply_to_page(WebKitScriptMessageReply* reply, JSCValue* message, bool as_text) {
  auto* pending = new PendingAnswer{webkit_script_message_reply_ref(reply),
                                    JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), as_text};
  return pipeline::Reply([pending](pipeline::ReplyOutcome outcome) {
    post_to_main_loop(
        [pending, envelope = reply_envelope_text(outcome)] { answer_on_main_loop(pending, envelope); });
  });
}

// The posted text, held only while it is read. It may carry a PIN, so it is wiped before its
// memory goes back. WebKit hands it over in a buffer of its own that nothing else refers to,
// so it is wiped in place.
struct WipeAndRelease {
  void operator()(GBytes* bytes) const {
    gsize size = 0;
    auto* data = const_cast<gpointer>(g_bytes_get_data(bytes, &size));
    if (data != nullptr) OPENSSL_cleanse(data, size);
    g_bytes_unref(bytes);
  }
};
using PostedText = std::unique_ptr<GBytes, WipeAndRelease>;

std::string_view view_of(const PostedText& text) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(text.get(), &size));
  return data == nullptr ? std::string_view() : std::string_view(data, size);
}

// The UTF-16 code units that valid UTF-8 text takes: two for a character beyond U+FFFF (a
// four-byte sequence), one for any other.
std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char byte : utf8) {
    const auto value = static_cast<unsigned char>(byte);
    if ((value & 0xC0) != 0x80) units += value >= 0xF0 ? 2 : 1;
  }
  return units;
}

// A message posted as a string. A UTF-16 code unit takes at least one byte of UTF-8, so a
// string longer than the limit is refused before it is converted. WebKit's conversion ends
// early at a lone surrogate, so a text shorter than the string tells of one; text is never
// taken cut short.
qvd::Result<PostedText> posted_string(JSCValue* message) {
  const GObjectPtr<JSCValue> length(jsc_value_object_get_property(message, "length"));
  const double units = jsc_value_to_double(length.get());
  if (units > static_cast<double>(kMaxCommandMessageBytes)) return refuse_message(MessageFault::too_large);
  PostedText text(jsc_value_to_string_as_bytes(message));
  if (!text) return refuse_message(MessageFault::invalid_json);
  if (g_bytes_get_size(text.get()) > kMaxCommandMessageBytes) return refuse_message(MessageFault::too_large);
  if (static_cast<double>(utf16_length(view_of(text))) < units) return refuse_message(MessageFault::lone_surrogate);
  return text;
}

// A message posted as an object, written as JSON text (where a lone surrogate becomes a \u
// escape). One that cannot be written so (a cycle, undefined) is no JSON.
qvd::Result<PostedText> posted_object(JSCValue* message) {
  char* json = jsc_value_to_json(message, 0);
  if (json == nullptr) return refuse_message(MessageFault::invalid_json);
  return PostedText(g_bytes_new_take(json, std::strlen(json)));
}

qvd::Result<CommandMessage> read_command(JSCValue* message, bool as_text) {
  const qvd::Result<PostedText> text = as_text ? posted_string(message) : posted_object(message);
  if (!text) return text.failure();
  return parse_command_message(view_of(*text));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer route_data) {
  const auto& route = *static_cast<pipeline::CommandHandler*>(route_data);
  // WebKit carries objects between the page and this process as hash maps, which loses the
  // order of their members; JSON text keeps it. So the page may post the message as JSON text
  // and then gets the answer as JSON text too.
  const bool as_text = jsc_value_is_string(message);
  pipeline::Reply answer = reply_to_page(reply, message, as_text);
  qvd::Result<CommandMessage> command = read_command(message, as_text);
  if (!command) {
    answer.error(command.error());
    return TRUE;
  }
  try {
    route(std::move(command->name), std::move(command->args), answer);
  } catch (const std::exception& failure) {
    answer.error(failure.what());
  } catch (...) {
    answer.error("the command failed");
  }
  return TRUE;
}

// The arguments travel as a GVariant dictionary; the payload as JSON text that the page parses,
// so every JSON value (null, nested arrays, large integers) arrives as the program wrote it.
constexpr const char* kEmitBody =
    "const emit = window.__zevrinEmit;\n"
    "if (typeof emit === 'function') emit(name, JSON.parse(payload));";

}  // namespace

void attach_command_channel(WebKitUserContentManager* manager, pipeline::CommandHandler route) {
  const std::string name(kMessageHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(), nullptr);
  auto* stored_route = new pipeline::CommandHandler(std::move(route));
  g_signal_connect_data(manager, ("script-message-with-reply-received::" + name).c_str(),
                        G_CALLBACK(on_script_message), stored_route,
                        [](gpointer data, GClosure*) { delete static_cast<pipeline::CommandHandler*>(data); },
                        GConnectFlags{});
}

void emit_to_page(WebKitWebView* view, const std::string& name, const std::string& payload_json) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return;
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", name.c_str());
  g_variant_dict_insert(&arguments, "payload", "s", payload_json.c_str());
  webkit_web_view_call_async_javascript_function(
      view, kEmitBody, -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        // A listener that throws is the page's own affair; the result only has to be collected.
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) g_object_unref(value);
        g_clear_error(&error);
      },
      nullptr);
}

}  // namespace zo::platform
