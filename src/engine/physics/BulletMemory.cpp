#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace engine {

namespace {

// Size classes of 32 bytes to 8 KiB (powers of two), each block led by a 16-byte header holding
// its class (kLarge: straight from the system). The reserve covers what a few hundred new contact
// pairs and sleeping bodies ask for; a list that runs dry is refilled by one chunk.
constexpr int kClasses = 9;  // 32 … 8192
constexpr std::size_t kSmallest = 32;
constexpr std::size_t kHeader = 16;
constexpr std::uint32_t kLarge = 0xffffffffu;
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::array<int, kClasses> kReserveChunks{2, 4, 4, 4, 2, 2, 2, 2, 2};

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> free{};
    std::atomic<std::uint64_t> systemCalls{0};
    std::atomic<std::size_t> reserved{0};
};

Pool& ThePool() {
    static Pool* pool = new Pool();  // lives for the whole process: Bullet may free at exit
    return *pool;
}

std::size_t ClassSize(int c) { return kSmallest << c; }

int ClassFor(std::size_t bytes) {
    for (int c = 0; c < kClasses; ++c)
        if (bytes <= ClassSize(c)) return c;
    return -1;
}

void* SystemAlloc(Pool& p, std::size_t bytes) {
    p.systemCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(bytes);
}

// Caller holds the mutex.
bool Refill(Pool& p, int c) {
    auto* chunk = static_cast<unsigned char*>(SystemAlloc(p, kChunk));
    if (!chunk) return false;
    p.reserved.fetch_add(kChunk, std::memory_order_relaxed);
    const std::size_t block = ClassSize(c) + kHeader;
    for (std::size_t at = 0; at + block <= kChunk; at += block) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + at);
        b->next = p.free[static_cast<std::size_t>(c)];
        p.free[static_cast<std::size_t>(c)] = b;
    }
    return true;
}

void* Allocate(std::size_t bytes) {
    Pool& p = ThePool();
    const int c = ClassFor(bytes);
    unsigned char* raw = nullptr;
    if (c < 0) {
        raw = static_cast<unsigned char*>(SystemAlloc(p, bytes + kHeader));
        if (!raw) return nullptr;
        *reinterpret_cast<std::uint32_t*>(raw) = kLarge;
        return raw + kHeader;
    }
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        auto& head = p.free[static_cast<std::size_t>(c)];
        if (!head && !Refill(p, c)) return nullptr;
        raw = reinterpret_cast<unsigned char*>(head);
        head = head->next;
    }
    *reinterpret_cast<std::uint32_t*>(raw) = static_cast<std::uint32_t>(c);
    return raw + kHeader;
}

void Release(void* ptr) {
    if (!ptr) return;
    unsigned char* raw = static_cast<unsigned char*>(ptr) - kHeader;
    const std::uint32_t c = *reinterpret_cast<std::uint32_t*>(raw);
    if (c == kLarge) {
        std::free(raw);
        return;
    }
    Pool& p = ThePool();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto* b = reinterpret_cast<FreeBlock*>(raw);
    b->next = p.free[c];
    p.free[c] = b;
}

}  // namespace

void BulletMemory::Install() {
    static const bool installed = [] {
        Pool& p = ThePool();
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            for (int c = 0; c < kClasses; ++c)
                for (int i = 0; i < kReserveChunks[static_cast<std::size_t>(c)]; ++i) Refill(p, c);
        }
        btAlignedAllocSetCustom(Allocate, Release);
        return true;
    }();
    (void)installed;
}

std::uint64_t BulletMemory::systemAllocations() { return ThePool().systemCalls.load(std::memory_order_relaxed); }

std::size_t BulletMemory::reservedBytes() { return ThePool().reserved.load(std::memory_order_relaxed); }

}  // namespace engine
