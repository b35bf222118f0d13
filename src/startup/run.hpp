#pragma once
// The program's life: puts the application together, runs the window's event loop on the
// calling (main) thread and gives the exit code once the loop has ended.

namespace zo {

// 0 after the window was closed, the code of an exit request otherwise, and 101 when start-up
// failed (for example when no display can be opened), with the reason on standard error.
int run(int argc, char** argv);

}  // namespace zo
