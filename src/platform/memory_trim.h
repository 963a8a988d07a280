#pragma once

namespace travalto {

// Gives the memory that the process's allocator holds free back to the system. After a burst of
// large or many allocations the live heap shrinks again, but the allocator keeps the freed pages
// for reuse and the process's resident size stays at its peak. May take a while on a large heap:
// call it off the main thread.
void give_free_memory_back();

} // namespace travalto
