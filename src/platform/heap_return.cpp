/*
 * Remembers whether a large message went through and trims the heap on destruction.
 */
#include "platform/heap_return.hpp"

#include <malloc.h>

namespace zo::platform {

HeapReturn::~HeapReturn() {
  if (large_.load()) ::malloc_trim(0);
}

void HeapReturn::note(std::size_t bytes) {
  if (bytes >= kLargeMessageBytes) large_.store(true);
}

}  // namespace zo::platform
