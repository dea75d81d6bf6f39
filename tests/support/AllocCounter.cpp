/*
 * Replaces the program's global operator new and delete so that tests can count heap allocations.
 * Each form of new goes through one helper, which bumps a shared atomic counter before it
 * allocates; each form of delete only frees. The count therefore tells how many allocations were
 * requested, not how many are still live, and a failed request counts too.
 */
#include "tests/support/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_allocs{0};

void* CountedAlloc(std::size_t n, std::size_t align) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    // operator new must return a non-null pointer even for zero bytes, but malloc(0) may return
    // null, which would be thrown below as bad_alloc.
    if (n == 0) n = 1;
    // An align of 0 from the plain forms selects malloc. aligned_alloc wants a size that is a
    // multiple of the alignment, so 40 bytes at 32 become 71 / 32 * 32 = 64.
    void* p = align > alignof(std::max_align_t)
                  ? std::aligned_alloc(align, (n + align - 1) / align * align)
                  : std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

namespace testing_support {
std::size_t AllocationCount() {
    return g_allocs.load(std::memory_order_relaxed);
}
// Call this only while no AllocationScope is alive: its count subtracts a start value taken
// earlier, and the unsigned result would wrap.
void ResetAllocationCount() {
    g_allocs.store(0);
}
}  // namespace testing_support

void* operator new(std::size_t n) {
    return CountedAlloc(n, 0);
}
void* operator new[](std::size_t n) {
    return CountedAlloc(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return CountedAlloc(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return CountedAlloc(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// free accepts memory from both malloc and aligned_alloc, so the alignment is not needed here.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

// The nothrow forms too: a library allocating through them (the GL driver
// does) must not get the platform's allocator and then free through ours.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(n, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(n, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(n, static_cast<std::size_t>(a));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(n, static_cast<std::size_t>(a));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
