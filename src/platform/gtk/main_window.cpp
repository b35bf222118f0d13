#include "platform/gtk/main_window.hpp"

#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace zo::platform {
namespace {

GObjectPtr<GdkPixbuf> pixbuf_of(const RgbaImage& image) {
  GBytes* pixels = g_bytes_new(image.pixels.data(), image.pixels.size());
  GObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4));
  g_bytes_unref(pixels);
  return pixbuf;
}

}  // namespace

GtkWidget* create_main_window(const WindowConfig& config, const std::optional<RgbaImage>& icon) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, std::string(config.title).c_str());
  gtk_window_set_role(window, std::string(config.label).c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry minimum{};
  minimum.min_width = config.min_width;
  minimum.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  if (config.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_focus_on_map(window, config.focused);
  if (icon) {
    if (GObjectPtr<GdkPixbuf> pixbuf = pixbuf_of(*icon)) gtk_window_set_icon(window, pixbuf.get());
  }
  return widget;
}

void present_main_window(GtkWidget* window, const WindowConfig& config) {
  if (!config.visible) return;
  gtk_widget_show_all(window);
  if (config.focused) gtk_window_present(GTK_WINDOW(window));
}

}  // namespace zo::platform
