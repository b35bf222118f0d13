#pragma once
// GLib reports failures as GError objects the caller must free; we only keep their message.

#include <glib.h>

#include <string>

namespace zo::platform {

// The error's message, freeing the error. "unknown error" when GLib gave none.
inline std::string take_message(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

}  // namespace zo::platform
