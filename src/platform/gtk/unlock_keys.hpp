#pragma once
// Hands the window's key presses to the developer-mode unlock (unlock_key_sequence.hpp). The
// handler is connected to the window, whose key events GTK delivers before the web view's, so a
// key is recorded before the page hears of it; it only watches and never claims a press. Only the
// X server's key events pass this way: WebKit hands the keys of a WebDriver session, like a
// script's events, to the page directly.

#include <gtk/gtk.h>

#include "platform/unlock_key_sequence.hpp"

namespace zo::platform {

void watch_unlock_keys(GtkWidget* window, UnlockKeySequence& sequence);

}  // namespace zo::platform
