#include "vehicle/sim/KzBlockArena.h"

#include <cstdint>

namespace vehicle {

namespace {
// Every allocation starts after a header that names its arena (null: the heap); the header keeps
// the allocation aligned as operator new would.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::size_t RoundUp(std::size_t n) { return (n + kHeader - 1) / kHeader * kHeader; }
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

KzBlockArenaStorage* MakeStorage(std::size_t capacity) {
    void* memory = ::operator new(RoundUp(sizeof(KzBlockArenaStorage)) + RoundUp(capacity));
    KzBlockArenaStorage* s = new (memory) KzBlockArenaStorage;
    s->capacity = RoundUp(capacity);
    return s;
}

void FreeStorage(KzBlockArenaStorage* s) {
    s->~KzBlockArenaStorage();
    ::operator delete(static_cast<void*>(s));
}

KzBlockArenaStorage*& HeaderOf(void* p) {
    return *reinterpret_cast<KzBlockArenaStorage**>(static_cast<std::byte*>(p) - kHeader);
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
    const std::size_t size = kHeader + RoundUp(bytes ? bytes : 1);
    if (KzBlockArenaStorage* s = t_current; s && size <= s->capacity - s->offset) {
        std::byte* block = s->data() + s->offset;
        s->offset += size;
        ++s->live;
        void* p = block + kHeader;
        HeaderOf(p) = s;
        return p;
    }
    std::byte* block = static_cast<std::byte*>(::operator new(size));
    void* p = block + kHeader;
    HeaderOf(p) = nullptr;
    return p;
}

void KzBlockArena::Free(void* p) noexcept {
    if (!p) return;
    KzBlockArenaStorage* s = HeaderOf(p);
    if (!s) {
        ::operator delete(static_cast<void*>(static_cast<std::byte*>(p) - kHeader));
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
