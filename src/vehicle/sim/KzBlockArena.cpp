#include "vehicle/sim/KzBlockArena.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace vehicle {

namespace {
// Allocations keep the alignment operator new gives.
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}  // namespace

struct KzBlockArenaStorage {
    std::size_t capacity = 0;  ///< Bytes of data
    std::size_t offset = 0;    ///< Bytes of data handed out since the arena was last empty
    std::size_t live = 0;      ///< Allocations handed out and not yet freed
    bool ownerGone = false;    ///< The KzBlockArena is destroyed: free the memory with the last allocation

    std::byte* data() { return reinterpret_cast<std::byte*>(this) + RoundUp(sizeof(KzBlockArenaStorage)); }
};

namespace {
thread_local KzBlockArenaStorage* t_current = nullptr;

// Every arena's memory by the address of its data, so that a freed pointer finds its arena (or
// none: the heap) without a header beside each allocation. Used only when arenas are made and
// blocks freed, never in a step. Made once and never destroyed: blocks may be freed at exit.
struct Registry {
    std::mutex mutex;
    std::map<const std::byte*, KzBlockArenaStorage*> byData;
};
Registry& Storages() {
    static Registry* registry = new Registry;
    return *registry;
}

KzBlockArenaStorage* MakeStorage(std::size_t capacity) {
    void* memory = ::operator new(RoundUp(sizeof(KzBlockArenaStorage)) + RoundUp(capacity));
    KzBlockArenaStorage* s = new (memory) KzBlockArenaStorage;
    s->capacity = RoundUp(capacity);
    Registry& r = Storages();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.byData.emplace(s->data(), s);
    return s;
}

void FreeStorage(KzBlockArenaStorage* s) {
    {
        Registry& r = Storages();
        const std::lock_guard<std::mutex> lock(r.mutex);
        r.byData.erase(s->data());
    }
    s->~KzBlockArenaStorage();
    ::operator delete(static_cast<void*>(s));
}

/// The arena whose data holds `p`, or null.
KzBlockArenaStorage* StorageOf(const void* p) {
    const auto* b = static_cast<const std::byte*>(p);
    Registry& r = Storages();
    const std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byData.upper_bound(b);
    if (it == r.byData.begin()) return nullptr;
    --it;
    return b < it->first + it->second->capacity ? it->second : nullptr;
}
}  // namespace

KzBlockArena::KzBlockArena(std::size_t capacity) : m_capacity(capacity) {}

KzBlockArena::~KzBlockArena() {
    if (!m_storage) return;
    m_storage->ownerGone = true;
    if (m_storage->live == 0) FreeStorage(m_storage);
}

KzBlockArena::Scope::Scope(KzBlockArena& arena) : m_previous(t_current) {
    if (!arena.m_storage) arena.m_storage = MakeStorage(arena.m_capacity);
    t_current = arena.m_storage;
}

KzBlockArena::Scope::~Scope() { t_current = m_previous; }

void* KzBlockArena::Allocate(std::size_t bytes) {
    const std::size_t size = RoundUp(bytes ? bytes : 1);
    if (KzBlockArenaStorage* s = t_current; s && size <= s->capacity - s->offset) {
        void* p = s->data() + s->offset;
        s->offset += size;
        ++s->live;
        return p;
    }
    return ::operator new(size);
}

void KzBlockArena::Free(void* p) noexcept {
    if (!p) return;
    KzBlockArenaStorage* s = StorageOf(p);
    if (!s) {
        ::operator delete(p);
        return;
    }
    if (--s->live > 0) return;
    if (s->ownerGone)
        FreeStorage(s);
    else
        s->offset = 0;  // empty: the next drivetrain starts at the beginning again
}

const void* KzBlockArena::begin() const { return m_storage && m_storage->offset ? m_storage->data() : nullptr; }

std::size_t KzBlockArena::used() const { return m_storage ? m_storage->offset : 0; }

std::size_t KzBlockArena::live() const { return m_storage ? m_storage->live : 0; }

bool KzBlockArena::Holds(const void* p) const {
    if (!m_storage || !p) return false;
    const auto* b = static_cast<const std::byte*>(p);
    return b >= m_storage->data() && b < m_storage->data() + m_storage->offset;
}

}  // namespace vehicle
