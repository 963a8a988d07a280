#include "platform/memory_trim.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) // GCC
#define TRAVALTO_ADDRESS_SANITIZER
#elif defined(__has_feature) // Clang, which defines the former from version 16 only
#if __has_feature(address_sanitizer)
#define TRAVALTO_ADDRESS_SANITIZER
#endif
#endif

#if defined(TRAVALTO_ADDRESS_SANITIZER)
// AddressSanitizer's allocator serves the sanitized build and ignores malloc_trim: its own purge
// empties its quarantine of freed blocks and gives their pages back.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace travalto {

void give_free_memory_back() {
#if defined(TRAVALTO_ADDRESS_SANITIZER)
    __sanitizer_purge_allocator();
#else
    // glibc keeps freed pages in its arenas, and returns only the top of the main one by itself.
    malloc_trim(0);
#endif
}

} // namespace travalto
