#pragma once
// KzBlockArena: one car's drivetrain in one piece of memory.
//
// A thousand cars' blocks, shafts and solver vectors, made one by one on the heap, lie among
// everything else that was made at the same time; a physics step then waits on a load for each.
// While a Scope of a car's arena is open on a thread, the blocks (KzComponent and the other
// KzArenaObject classes), their shafts and slot arrays and the solver's vectors made on that
// thread are placed back to back in the arena, so that the step finds them together and can ask
// for all of them at once (begin(), used()).
//
// Whatever does not fit goes to the heap as before; nothing placed changes how it is used. A
// freed pointer finds its arena by its address (no header beside each allocation), so it is freed
// correctly whoever frees it and whenever: the arena's memory lives until its owner is gone and
// nothing placed in it is left. When every allocation in it has been freed (a car rebuilding its drivetrain), the
// arena starts again from its beginning.
//
// Not for use across threads: a car's blocks are made, used and freed on one thread at a time.

#include <cstddef>
#include <memory>
#include <new>

namespace vehicle {

struct KzBlockArenaStorage;

class KzBlockArena {
public:
    /// An arena of `capacity` bytes (taken from the heap on the first allocation placed in it).
    explicit KzBlockArena(std::size_t capacity);
    KzBlockArena(const KzBlockArena&) = delete;
    KzBlockArena& operator=(const KzBlockArena&) = delete;
    /// The memory goes when the last allocation placed in it is freed (now, if none is left).
    ~KzBlockArena();

    /// Makes the arena the one blocks made on this thread are placed in, until the scope closes
    /// (scopes nest; the innermost wins).
    class Scope {
    public:
        explicit Scope(KzBlockArena& arena);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        KzBlockArenaStorage* m_previous;
    };

    /// `bytes` bytes aligned for any ordinary type: in the current scope's arena while it has
    /// room, else on the heap. Throws std::bad_alloc like operator new.
    static void* Allocate(std::size_t bytes);
    /// Frees what Allocate returned (null: nothing).
    static void Free(void* p) noexcept;

    /// The start of the placed allocations and how many bytes they take (null and 0 before the
    /// first), for loading them ahead of use.
    const void* begin() const;
    std::size_t used() const;
    /// Allocations placed in the arena and not yet freed.
    std::size_t live() const;
    /// True when `p` (a pointer returned by Allocate) lies in this arena.
    bool Holds(const void* p) const;

private:
    KzBlockArenaStorage* m_storage = nullptr;
    std::size_t m_capacity;
};

/// A base for drivetrain classes whose objects go to the current KzBlockArena when one is open.
/// It adds nothing to the object.
struct KzArenaObject {
    static void* operator new(std::size_t bytes) { return KzBlockArena::Allocate(bytes); }
    static void operator delete(void* p) noexcept { KzBlockArena::Free(p); }
};

/// A standard allocator over KzBlockArena, for the containers and shared objects of blocks.
template <typename T>
struct KzArenaAllocator {
    using value_type = T;
    KzArenaAllocator() = default;
    template <typename U>
    KzArenaAllocator(const KzArenaAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not placed");
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(KzBlockArena::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { KzBlockArena::Free(p); }
    template <typename U>
    bool operator==(const KzArenaAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace vehicle
