#include "platform/gtk/page_bridge.hpp"

#include <exception>
#include <memory>
#include <string>

#include "platform/bridge_message.hpp"
#include "platform/gtk/main_loop.hpp"
#include "platform/gtk/posted_message.hpp"
#include "platform/heap_return.hpp"

namespace zo::platform {
namespace {

// The page's pending promise for one message. A Reply delivers exactly once (an unanswered
// one delivers when it is dropped), so the delivery owns and ends this.
struct PendingAnswer {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// Answers as JSON text, the form the page posts in. The envelope is taken by value so that it
// is gone before the heap is returned.
void answer_on_main_loop(PendingAnswer* pending, std::string envelope) {
  JSCValue* value = jsc_value_new_string(pending->context, envelope.c_str());
  webkit_script_message_reply_return_value(pending->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

pipeline::Reply reply_to_page(WebKitScriptMessageReply* reply, JSCValue* message,
                              const std::shared_ptr<HeapReturn>& heap_return) {
  auto* pending = new PendingAnswer{webkit_script_message_reply_ref(reply),
                                    JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
  return pipeline::Reply([pending, heap_return](pipeline::ReplyOutcome outcome) {
    std::string envelope = reply_envelope_text(outcome);
    heap_return->note(envelope.size());
    post_to_main_loop([pending, envelope = std::move(envelope), heap_return]() mutable {
      answer_on_main_loop(pending, std::move(envelope));
    });
  });
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer route_data) {
  const auto& route = *static_cast<pipeline::CommandHandler*>(route_data);
  auto heap_return = std::make_shared<HeapReturn>();
  heap_return->note(posted_length(message));
  pipeline::Reply answer = reply_to_page(reply, message, heap_return);
  qvd::Result<CommandMessage> command = read_posted_message(message);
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
