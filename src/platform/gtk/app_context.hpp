#pragma once
// Everything the shell needs to know about this application, fixed at build time: identity,
// the one window, its icon and the embedded front end. Built once at start-up and handed to
// the shell, which keeps it for the life of the process.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/asset_table.hpp"
#include "platform/gtk/window_icon.hpp"

namespace zo::platform {

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  std::string_view address;  // the page the window opens
  int width = 0;             // logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;  // no maximum size
  bool centred = true;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;        // shown at creation
  bool focused = true;        // takes the focus when shown
  bool file_drop = true;      // dragged files are reported to the page
};

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  WindowConfig main_window;
  const AssetTable* assets = nullptr;
  std::optional<RgbaImage> window_icon;  // none when the embedded icon could not be decoded
};

// The context of this program with the given front end and window icon (PNG). An icon that
// does not decode leaves the window without one and is reported on standard error: the log
// is not running yet when the context is built.
AppContext build_app_context(const AssetTable& assets, std::span<const std::uint8_t> icon_png);

}  // namespace zo::platform
