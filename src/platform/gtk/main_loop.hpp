#pragma once
// Hands work to the GTK main loop from any thread. Tasks run in the order they were posted,
// on a later turn of the loop, never inside the caller.

#include <functional>

namespace zo::platform {

void post_to_main_loop(std::function<void()> task);

}  // namespace zo::platform
