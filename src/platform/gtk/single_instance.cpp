#include "platform/gtk/single_instance.hpp"

#include <glib.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gtk/gerror_text.hpp"
#include "platform/instance_id.hpp"

namespace zo::platform {
namespace {

qvd::Result<void> open_display() {
  if (gtk_init_check(nullptr, nullptr)) return {};
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return qvd::fail(std::string("cannot open a display (DISPLAY=") + (display ? display : "") +
                   ", WAYLAND_DISPLAY=" + (wayland ? wayland : "") + ")");
}

// The message reaches the first start only once the bus has taken it; the process ends
// right after.
void ask_first_start_for_its_window(GApplication* application) {
  g_application_activate(application);
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
}

}  // namespace

qvd::Result<SingleInstance> SingleInstance::claim(std::string_view identifier, std::string_view product_name,
                                                  const std::filesystem::path& data_folder) {
  // The window class on X11 and the application id on Wayland, which the .desktop file matches,
  // stay the identifier whatever the profile.
  g_set_prgname(std::string(identifier).c_str());
  g_set_application_name(std::string(product_name).c_str());
  // Before the claim: the first start's GtkApplication starts GTK as it registers, and GTK
  // would end the process on a missing display without saying which one it tried.
  if (auto display = open_display(); !display) return display.failure();

  const std::string id =
      instance_id(identifier, data_folder, std::filesystem::path(g_get_home_dir()) / ".local" / "share");
  std::shared_ptr<GtkApplication> application(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS),
                                              g_object_unref);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application.get()), nullptr, &error)) {
    // Another program holds the name in a way GLib cannot use: run on alone rather than not at all.
    std::fprintf(stderr, "warning: running without the single-window check: %s\n", take_message(error).c_str());
    return SingleInstance(std::move(application), false);
  }
  const bool elsewhere = g_application_get_is_remote(G_APPLICATION(application.get()));
  if (elsewhere) ask_first_start_for_its_window(G_APPLICATION(application.get()));
  return SingleInstance(std::move(application), elsewhere);
}

}  // namespace zo::platform
