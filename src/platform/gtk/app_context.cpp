#include "platform/gtk/app_context.hpp"

#include <cstdio>

#include "platform/app_address.hpp"
#include "platform/app_identity.hpp"

namespace zo::platform {
namespace {

std::optional<RgbaImage> load_window_icon(std::span<const std::uint8_t> icon_png) {
  qvd::Result<RgbaImage> icon = decode_icon(icon_png);
  if (icon) return std::move(*icon);
  std::fprintf(stderr, "warning: failed to load the window icon: %s\n", icon.error().c_str());
  return std::nullopt;
}

}  // namespace

AppContext build_app_context(const AssetTable& assets, std::span<const std::uint8_t> icon_png) {
  return AppContext{
      .product_name = kProductName,
      .version = kVersion,
      .identifier = kAppIdentifier,
      .main_window =
          WindowConfig{
              .label = "main",
              .title = kProductName,
              .address = kPageAddress,
              .width = 1200,
              .height = 680,
              .min_width = 800,
              .min_height = 600,
              .centred = true,
              .resizable = true,
              .decorations = true,
              .visible = true,
              .focused = true,
              .file_drop = true,
          },
      .assets = &assets,
      .window_icon = load_window_icon(icon_png),
  };
}

}  // namespace zo::platform
