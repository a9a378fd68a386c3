// Counts every heap allocation of the process under AddressSanitizer, which owns
// malloc itself: through the sanitizer's allocation hook.
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>

#include "alloc_count.h"

namespace {

std::atomic<long> allocations{0};

void Counted(const volatile void*, size_t) { allocations.fetch_add(1, std::memory_order_relaxed); }
void Freed(const volatile void*) {}

const int installed = __sanitizer_install_malloc_and_free_hooks(Counted, Freed);

}  // namespace

long AllocationCount() { return installed ? allocations.load(std::memory_order_relaxed) : -1; }
