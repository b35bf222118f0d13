#pragma once
// The application context is built on a start-up thread of its own with an 8 MiB stack, and
// the main thread waits for it before anything else happens.

#include <functional>

#include "platform/gtk/app_context.hpp"
#include "qvd/result.hpp"

namespace zo {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `build` on the start-up thread and answers what it built. Fails with the text to print
// when the thread cannot be started or the build threw.
qvd::Result<platform::AppContext> build_context_on_startup_thread(std::function<platform::AppContext()> build);

}  // namespace zo
