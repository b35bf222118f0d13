#include "platform/gtk/gtk_desktop_services.hpp"

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gtk/gerror_text.hpp"
#include "qvd/text.hpp"
#ifdef ZO_TEST_KEYS
#include "testing/save_dialog_preset.hpp"
#endif

namespace zo::platform {
namespace {

std::string file_uri(const std::string& path) {
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr), &g_free);
  return uri ? uri.get() : std::string();
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer reply_data) {
  std::unique_ptr<pipeline::Reply> reply(static_cast<pipeline::Reply*>(reply_data));
  if (response == GTK_RESPONSE_ACCEPT) {
    std::unique_ptr<char, decltype(&g_free)> path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)), &g_free);
    if (path) {
      reply->ok(std::string(path.get()));
    } else {
      reply->error("the chosen file is not a local file");
    }
  } else {
    reply->ok(nullptr);
  }
  g_object_unref(dialog);
}

struct LaunchRequest {
  std::string uri;
  pipeline::Reply reply;
};

// Opens `uri` with the desktop's default handler; answers null, or the failure's text.
void launch_default_handler(std::string uri, pipeline::Reply reply) {
  auto* request = new LaunchRequest{std::move(uri), std::move(reply)};
  g_app_info_launch_default_for_uri_async(
      request->uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<LaunchRequest> request(static_cast<LaunchRequest*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          request->reply.ok(nullptr);
        } else {
          request->reply.error("failed to open `" + qvd::quoted_prefix(request->uri) + "`: " + take_message(error));
        }
      },
      request);
}

struct RevealRequest {
  std::string path;
  pipeline::Reply reply;
};

// Without a file manager that takes the call, the folder holding the item is opened instead.
void open_containing_folder(std::unique_ptr<RevealRequest> request) {
  const std::string folder = std::filesystem::path(request->path).parent_path().string();
  launch_default_handler(file_uri(folder), std::move(request->reply));
}

void on_show_items_done(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (answer == nullptr) {
    g_clear_error(&error);
    return open_containing_folder(std::move(request));
  }
  g_variant_unref(answer);
  request->reply.ok(nullptr);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return open_containing_folder(std::move(request));
  }
  const std::string uri = file_uri(request->path);
  const gchar* uris[] = {uri.c_str(), nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_show_items_done, request.release());
  g_object_unref(bus);
}

}  // namespace

void GtkDesktopServices::show_save_dialog(SaveDialogOptions options, pipeline::Reply reply) {
#ifdef ZO_TEST_KEYS
  if (std::optional<std::string> preset = testing::preset_save_dialog_answer()) return reply.ok(std::move(*preset));
#endif
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title ? options.title->c_str() : nullptr,
                                                             parent_(), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (options.default_path) {
    const DialogStart start = dialog_start(*options.default_path);
    if (start.folder) gtk_file_chooser_set_current_folder(chooser, start.folder->c_str());
    if (start.file_name) gtk_file_chooser_set_current_name(chooser, start.file_name->c_str());
  }
  add_filters(chooser, options.filters);
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), new pipeline::Reply(std::move(reply)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkDesktopServices::open_url(std::string url, pipeline::Reply reply) {
  launch_default_handler(std::move(url), std::move(reply));
}

void GtkDesktopServices::reveal_item_in_dir(std::string path, pipeline::Reply reply) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    return reply.error("cannot reveal `" + qvd::quoted_prefix(path) + "`: no such file or folder");
  }
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, new RevealRequest{std::move(path), std::move(reply)});
}

}  // namespace zo::platform
