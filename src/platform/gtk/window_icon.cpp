/*
 * Decodes an encoded image through a GdkPixbuf loader, accepts only 8-bit RGB, adds an alpha
 * channel where there is none and copies the result into tightly packed rows. Each failure comes
 * back as a text.
 */
#include "platform/gtk/window_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "platform/gtk/gerror_text.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace zo::platform {
namespace {

// Expects four 8-bit channels. Rows may be padded up to the stride, so only width * 4 bytes of
// each are taken: 20 for a width of 5.
RgbaImage copy_rgba(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
  RgbaImage image{width, height, {}};
  image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int row = 0; row < height; ++row) {
    const guint8* line = source + static_cast<std::ptrdiff_t>(row) * stride;
    image.pixels.insert(image.pixels.end(), line, line + static_cast<std::ptrdiff_t>(width) * 4);
  }
  return image;
}

}  // namespace

qvd::Result<RgbaImage> decode_icon(std::span<const std::uint8_t> encoded) {
  if (encoded.empty()) return qvd::fail("no image data");
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  if (!gdk_pixbuf_loader_write(loader.get(), encoded.data(), encoded.size(), &error)) {
    // A loader must be closed before its last reference goes, even after a failed write; the
    // write's error is the one reported.
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return qvd::fail(take_message(error));
  }
  // Closing ends the input, so data cut short can still fail here.
  if (!gdk_pixbuf_loader_close(loader.get(), &error)) return qvd::fail(take_message(error));
  // Borrowed from the loader, so it is not released here.
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (decoded == nullptr) return qvd::fail("no image in the data");
  if (gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(decoded) != 8) {
    return qvd::fail("unsupported pixel format");
  }
  // Always four channels, so the window gets one form whatever the PNG held.
  GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!rgba) return qvd::fail("out of memory");
  return copy_rgba(rgba.get());
}

}  // namespace zo::platform
