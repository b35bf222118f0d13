#pragma once
// Reports files dragged onto the web view to the page as drag-enter, drag-over, drag-drop and
// drag-leave (see drag_tracker.hpp).
//
// WebKit handles the view's drag signals itself, in handlers connected to run after the
// others; the handlers here run first, only watch (they never claim a signal), and read the
// file list from the data WebKit asks for when a drag enters, so the page's own DOM drag
// events keep working alongside.

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/drag_tracker.hpp"

namespace zo::platform {

void watch_file_drops(WebKitWebView* view, std::function<void(const DragEvent&)> report);

}  // namespace zo::platform
