#include "platform/memory_trim.h"

#include <malloc.h>

namespace travalto {

void give_free_memory_back() {
    // The C runtime's heap is a Windows heap, which already decommits its free pages by itself
    // once more than a little (64 KiB by default) is free, and whose blocks of about a megabyte
    // and more are virtual memory of their own, released as they are freed. What is left to do is
    // to merge the free blocks and decommit what that frees (HeapCompact, through the runtime).
    _heapmin();
}

} // namespace travalto
