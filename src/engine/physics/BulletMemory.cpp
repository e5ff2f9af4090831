#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

// Small blocks live in slabs of 64 KiB, each slab holding blocks of one size class, carved one
// after another from one range of address space reserved up front (pages are taken from the
// system only when first touched). A block's class is found from its slab, so blocks carry no
// header: an object of n bytes occupies ceil(n / 64) cache lines, and blocks of 64 bytes or more
// start on a cache line. Blocks of a class are handed out in address order, so objects Bullet
// makes one after another (one per body, say) lie one after another, as Bullet then visits them.
// Larger blocks, stricter alignments and everything beyond the reserved range go to the system.
constexpr std::size_t kSlab = 64 * 1024;
constexpr std::array<std::uint32_t, 27> kClassSize{16,   32,   64,   128,  192,  256,  320,  384,  448,
                                                   512,  576,  640,  768,  896,  1024, 1280, 1536, 1792,
                                                   2048, 2560, 3072, 3584, 4096, 5120, 6144, 7168, 8192};
constexpr int kClasses = static_cast<int>(kClassSize.size());
constexpr std::size_t kLargest = 8192;
// Address space asked for at first, halved down to kLeastRange while the system refuses it.
constexpr std::size_t kRange = std::size_t{1} << 30;
constexpr std::size_t kLeastRange = std::size_t{16} << 20;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    unsigned char* base = nullptr;  // the reserved range; null when none could be had
    std::size_t slabs = 0;          // slabs in the range
    std::size_t used = 0;           // slabs handed to classes so far
    std::uint8_t* slabClass = nullptr;
    std::array<FreeBlock*, kClasses> free{};      // blocks given back
    std::array<unsigned char*, kClasses> next{};  // the rest of each class's newest slab
    std::array<unsigned char*, kClasses> end{};
    std::atomic<std::uint64_t> systemCalls{0};
    std::atomic<std::size_t> reserved{0};
};

Pool& ThePool() {
    static Pool* pool = new Pool();  // lives for the whole process: Bullet may free at exit
    return *pool;
}

int ClassFor(std::size_t bytes, std::size_t alignment) {
    for (int c = 0; c < kClasses; ++c) {
        const std::size_t size = kClassSize[static_cast<std::size_t>(c)];
        // A block of a class starts at a multiple of its size within an aligned slab: 16, 32 or
        // (for every larger class) 64-byte aligned.
        const std::size_t blockAlignment = size >= 64 ? 64 : size;
        if (bytes <= size && alignment <= blockAlignment) return c;
    }
    return -1;
}

void Reserve(Pool& p) {
    for (std::size_t range = kRange; range >= kLeastRange; range /= 2) {
        void* at =
            mmap(nullptr, range + kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED) continue;
        // Slabs aligned to their size: a block finds its slab by its address alone.
        const auto raw = reinterpret_cast<std::uintptr_t>(at);
        const std::uintptr_t aligned = (raw + kSlab - 1) & ~static_cast<std::uintptr_t>(kSlab - 1);
        p.base = reinterpret_cast<unsigned char*>(aligned);
        p.slabs = range / kSlab;
        p.slabClass = new std::uint8_t[p.slabs]();
        return;
    }
}

bool Owns(const Pool& p, const void* ptr) {
    const auto* b = static_cast<const unsigned char*>(ptr);
    return p.base && b >= p.base && b < p.base + p.slabs * kSlab;
}

// Caller holds the mutex. Gives class c a fresh slab, to be handed out from its start.
bool Refill(Pool& p, int c) {
    if (p.used == p.slabs) return false;
    p.systemCalls.fetch_add(1, std::memory_order_relaxed);
    p.reserved.fetch_add(kSlab, std::memory_order_relaxed);
    unsigned char* slab = p.base + p.used * kSlab;
    p.slabClass[p.used++] = static_cast<std::uint8_t>(c);
    const std::size_t block = kClassSize[static_cast<std::size_t>(c)];
    p.next[static_cast<std::size_t>(c)] = slab;
    p.end[static_cast<std::size_t>(c)] = slab + (kSlab / block) * block;
    return true;
}

// Caller holds the mutex. A block given back first (the most recent), else the next one of the
// class's newest slab.
void* Take(Pool& p, int c) {
    const auto k = static_cast<std::size_t>(c);
    if (FreeBlock* b = p.free[k]) {
        p.free[k] = b->next;
        return b;
    }
    if (p.next[k] == p.end[k] && !Refill(p, c)) return nullptr;
    void* b = p.next[k];
    p.next[k] += kClassSize[k];
    return b;
}

void* SystemAlloc(Pool& p, std::size_t bytes, std::size_t alignment) {
    p.systemCalls.fetch_add(1, std::memory_order_relaxed);
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* ptr = nullptr;
    return posix_memalign(&ptr, alignment, bytes) == 0 ? ptr : nullptr;
}

void* Allocate(std::size_t bytes, int alignment) {
    Pool& p = ThePool();
    const std::size_t align = alignment > 0 ? static_cast<std::size_t>(alignment) : 16;
    if (bytes == 0) bytes = 1;
    const int c = bytes <= kLargest ? ClassFor(bytes, align) : -1;
    if (c >= 0) {
        std::lock_guard<std::mutex> lock(p.mutex);
        if (void* b = Take(p, c)) return b;
    }
    return SystemAlloc(p, bytes, align);
}

void Release(void* ptr) {
    if (!ptr) return;
    Pool& p = ThePool();
    if (!Owns(p, ptr)) {
        std::free(ptr);
        return;
    }
    const std::size_t slab = static_cast<std::size_t>(static_cast<unsigned char*>(ptr) - p.base) / kSlab;
    std::lock_guard<std::mutex> lock(p.mutex);
    auto* b = static_cast<FreeBlock*>(ptr);
    FreeBlock*& head = p.free[p.slabClass[slab]];
    b->next = head;
    head = b;
}

}  // namespace

void BulletMemory::Install() {
    static const bool installed = [] {
        Pool& p = ThePool();
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            Reserve(p);
            // A first slab for every class (its pages are touched only as blocks are used).
            for (int c = 0; c < kClasses && p.base; ++c) Refill(p, c);
        }
        btAlignedAllocSetCustomAligned(Allocate, Release);
        btAlignedAllocSetCustom([](std::size_t bytes) { return Allocate(bytes, 16); }, Release);
        return true;
    }();
    (void)installed;
}

std::uint64_t BulletMemory::systemAllocations() { return ThePool().systemCalls.load(std::memory_order_relaxed); }

std::size_t BulletMemory::reservedBytes() { return ThePool().reserved.load(std::memory_order_relaxed); }

}  // namespace engine
