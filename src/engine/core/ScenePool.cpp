#include "engine/core/ScenePool.h"

#include "engine/core/Prefetch.h"

#include <algorithm>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RB_SCENE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RB_SCENE_POOL_OFF 1
#endif
#endif

namespace engine::scene_pool {

namespace {

constexpr std::size_t kLine = kCacheLine;
constexpr std::size_t kLargest = 4096;     // larger blocks come from the global heap
constexpr std::size_t kChunk = 64 * 1024;  // below malloc's own threshold for mapping pages
constexpr std::size_t kClasses = kLargest / kLine;

std::size_t Rounded(std::size_t size) { return size == 0 ? kLine : (size + kLine - 1) / kLine * kLine; }

class Pool {
public:
    void* Take(std::size_t rounded) {
        idle_ -= rounded;
        Free*& head = free_[rounded / kLine - 1];
        if (head) {
            Free* f = head;
            head = f->next;
            return f;
        }
        if (static_cast<std::size_t>(end_ - next_) < rounded) {
            // The rest of the chunk goes to the free lists of the sizes it fits, largest first.
            while (static_cast<std::size_t>(end_ - next_) >= kLine) {
                const std::size_t piece = std::min(static_cast<std::size_t>(end_ - next_), kLargest) / kLine * kLine;
                Push(next_, piece);
                next_ += piece;
            }
            auto* chunk = static_cast<char*>(::operator new (kChunk, std::align_val_t{kLine}));
            chunks_.push_back(chunk);
            next_ = chunk;
            end_ = chunk + kChunk;
            idle_ += kChunk;
        }
        void* p = next_;
        next_ += rounded;
        return p;
    }
    void Give(void* p, std::size_t rounded) noexcept {
        idle_ += rounded;
        Push(p, rounded);
    }
    std::size_t idle() const { return idle_; }

private:
    struct Free {
        Free* next;
    };
    void Push(void* p, std::size_t rounded) noexcept {
        auto* f = static_cast<Free*>(p);
        Free*& head = free_[rounded / kLine - 1];
        f->next = head;
        head = f;
    }
    Free* free_[kClasses] = {};
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::vector<char*> chunks_;  // kept reachable; never given back
    std::size_t idle_ = 0;       // bytes of the chunks not handed out
};

/// Never destroyed: an object may be removed after static objects have ended.
Pool& ThePool() {
    static auto* pool = new Pool;
    return *pool;
}

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t rounded = Rounded(size);
#ifndef RB_SCENE_POOL_OFF
    if (rounded <= kLargest) return ThePool().Take(rounded);
#endif
    return ::operator new (rounded, std::align_val_t{kLine});
}

void Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t rounded = Rounded(size);
#ifndef RB_SCENE_POOL_OFF
    if (rounded <= kLargest) {
        ThePool().Give(p, rounded);
        return;
    }
#endif
    ::operator delete (p, std::align_val_t{kLine});
}

std::size_t IdleBytes() {
#ifndef RB_SCENE_POOL_OFF
    return ThePool().idle();
#else
    return 0;
#endif
}

}  // namespace engine::scene_pool
