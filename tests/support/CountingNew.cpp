// The counting replacement of the global operator new (see CountingNew.h). Replacement operators
// may not be inline, so they live in this file of their own; kept out of line, the malloc/free
// pairs also stay out of sight of the compiler's new/delete matching checks.

#include "CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Each operator new below passes through Count and then takes its memory from malloc or
// aligned_alloc; direct malloc calls are not counted. Deletes leave the counters alone, so the
// counts only grow and a caller measures a stretch of code by the difference of two readings. The
// per-thread values need no locking.
thread_local std::int64_t t_allocations = 0;
thread_local std::size_t t_largest = 0;
// Relaxed order is enough: only the total matters, and no other data is published through it.
std::atomic<std::int64_t> g_allocations{0};

// Runs inside operator new, so it must not allocate, or it would call itself without end. It
// counts before the memory is obtained, so failed attempts count too.
void Count(std::size_t size) {
    ++t_allocations;
    if (size > t_largest) t_largest = size;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
    Count(size);
    // malloc(0) may return null, which operator new would take for a failure.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count(size);
    const auto a = static_cast<std::size_t>(align);
    // 100 bytes aligned to 64 become 163 / 64 * 64 = 128; size 0 stays 0 and is replaced by one
    // full alignment unit.
    const std::size_t rounded = (size + a - 1) / a * a;  // aligned_alloc wants a multiple
    return std::aligned_alloc(a, rounded ? rounded : a);
}
}  // namespace

namespace rbtest {
// Sees the calling thread only; work handed to other threads shows in ProcessAllocations.
std::int64_t ThreadAllocations() { return t_allocations; }
std::int64_t ProcessAllocations() { return g_allocations.load(std::memory_order_relaxed); }
std::size_t ThreadLargestAllocation() { return t_largest; }
void ResetThreadLargestAllocation() { t_largest = 0; }
}  // namespace rbtest

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once and throws in the same way.
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow forms hand back the null of a failed allocation.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
// free takes memory from both malloc and aligned_alloc, so the sized and aligned forms can ignore
// their extra arguments.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
