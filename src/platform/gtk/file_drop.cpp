#include "platform/gtk/file_drop.hpp"

#include <memory>
#include <string>
#include <vector>

#include "platform/user_file_grants.hpp"

namespace zo::platform {
namespace {

struct DropWatch {
  DragTracker tracker;
  std::function<void(const DragEvent&)> report;

  // The files of a drop are the user's choice: the developer tools may read them from now on.
  void pass_on(const std::optional<DragEvent>& event) const {
    if (!event) return;
    if (event->name == kDragDropEvent) {
      for (const std::string& path : event->paths) process_user_file_grants().allow_reading(path);
    }
    report(*event);
  }
};

gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* watch = static_cast<DropWatch*>(data);
  watch->pass_on(watch->tracker.on_motion({x, y}));
  return FALSE;
}

void on_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint,
                      gpointer data) {
  static const GdkAtom kUriList = gdk_atom_intern_static_string("text/uri-list");
  if (gtk_selection_data_get_target(selection) != kUriList) return;
  std::vector<std::string> uris;
  if (gchar** list = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = list; *uri != nullptr; ++uri) uris.emplace_back(*uri);
    g_strfreev(list);
  }
  auto* watch = static_cast<DropWatch*>(data);
  watch->pass_on(watch->tracker.on_files(local_paths_from_uris(uris)));
}

gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* watch = static_cast<DropWatch*>(data);
  watch->pass_on(watch->tracker.on_drop({x, y}));
  return FALSE;
}

constexpr const char* kWatchKey = "zo-file-drop";

void on_leave(GtkWidget* view, GdkDragContext*, guint, gpointer) {
  // GTK reports "leave" just before "drop": look again on the next turn of the loop, when a
  // drop has already ended the drag and the leave is no longer one. The view is held until
  // then, and with it the watch.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer held_view) -> gboolean {
        auto* watch = static_cast<DropWatch*>(g_object_get_data(G_OBJECT(held_view), kWatchKey));
        if (watch != nullptr) watch->pass_on(watch->tracker.on_leave());
        return G_SOURCE_REMOVE;
      },
      g_object_ref(view), g_object_unref);
}

}  // namespace

void watch_file_drops(WebKitWebView* view, std::function<void(const DragEvent&)> report) {
  auto* watch = new DropWatch{DragTracker{}, std::move(report)};
  g_object_set_data_full(G_OBJECT(view), kWatchKey, watch, [](gpointer data) { delete static_cast<DropWatch*>(data); });
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), watch);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), watch);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), watch);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), nullptr);
}

}  // namespace zo::platform
