#pragma once
// Prefetch: asks the processor to start loading memory that a loop is about to read, so that the
// loads of several objects overlap instead of waiting one after the other. It never faults and
// changes no result: a pointer that turns out stale or null costs a wasted load at most.

#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr std::size_t kCacheLine = 64;

/// Starts loading the cache lines that hold the `bytes` bytes from `p` (at most eight lines).
inline void Prefetch(const void* p, std::size_t bytes = kCacheLine) {
    if (!p) return;
    const auto first = reinterpret_cast<std::uintptr_t>(p) / kCacheLine;
    const auto last = (reinterpret_cast<std::uintptr_t>(p) + (bytes ? bytes : 1) - 1) / kCacheLine;
    for (std::uintptr_t line = first; line <= last && line < first + 8; ++line)
        __builtin_prefetch(reinterpret_cast<const void*>(line * kCacheLine));
}

/// Starts loading the whole of *p (at most eight cache lines of it).
template <typename T>
inline void PrefetchObject(const T* p) {
    Prefetch(p, sizeof(T));
}

}  // namespace engine
