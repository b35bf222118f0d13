#pragma once
// The application's one top-level window, set up from the context's window settings.

#include <gtk/gtk.h>

#include <optional>

#include "platform/gtk/app_context.hpp"

namespace zo::platform {

// A new, not yet shown window: title, default and minimum size (no maximum), centred,
// resizable, decorated, with the icon when there is one.
GtkWidget* create_main_window(const WindowConfig& config, const std::optional<RgbaImage>& icon);

// Shows the window and gives it the focus, as the settings ask.
void present_main_window(GtkWidget* window, const WindowConfig& config);

}  // namespace zo::platform
