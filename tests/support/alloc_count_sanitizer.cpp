// Counts every heap allocation of the process under AddressSanitizer, which owns
// malloc itself: through the sanitizer's allocation hook.
#include <atomic>
#include <cstddef>

#include "alloc_count.h"

// From the sanitizers' allocator interface (GCC ships the function, not its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

std::atomic<long> allocations{0};

void Counted(const volatile void*, size_t) { allocations.fetch_add(1, std::memory_order_relaxed); }
void Freed(const volatile void*) {}

const int installed = __sanitizer_install_malloc_and_free_hooks(Counted, Freed);

}  // namespace

long AllocationCount() { return installed ? allocations.load(std::memory_order_relaxed) : -1; }
