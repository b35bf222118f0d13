#pragma once
// Memory that a large command message took on this side (its text, its arguments, the
// command's work on them, the answer) goes back to the C library's heap, which keeps free
// pages for the process. After such a message, once the last holder of the message is done,
// those free pages are handed back to the system (malloc_trim). What JavaScriptCore and
// WebKit's own buffers keep of the message is not the heap's and stays.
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
