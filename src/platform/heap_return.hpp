#pragma once
// Memory that a large command message took (its text, its arguments, the command's work on
// them, the answer) goes back to the C library's heap, which keeps most of it for the process:
// eight 31 MiB imports left the program at several times its idle size. After such a message
// the free memory is handed back to the system, once the last holder of the message is done.
//
// Each holder of one message (the reply on its way, the command's task) keeps a shared
// pointer to one HeapReturn; the last one to let go returns the memory, on its own thread.

#include <atomic>
#include <cstddef>

namespace zo::platform {

// From this size on, a message or answer counts as large: below it, what the heap keeps is
// not worth the time a trim takes on a large heap.
inline constexpr std::size_t kLargeMessageBytes = 1024 * 1024;

class HeapReturn {
 public:
  HeapReturn() = default;
  HeapReturn(const HeapReturn&) = delete;
  HeapReturn& operator=(const HeapReturn&) = delete;
  ~HeapReturn();

  // A message or answer of `bytes` went through; from kLargeMessageBytes on, the memory is
  // returned at the end.
  void note(std::size_t bytes);

 private:
  std::atomic<bool> large_{false};
};

}  // namespace zo::platform
