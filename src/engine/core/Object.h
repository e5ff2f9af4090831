#pragma once
// Base of everything that lives in the scene (game objects and components), and Ref<T>, a weak
// reference that reads null once the object has been destroyed.

#include "engine/core/Prefetch.h"
#include "engine/core/ScenePool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Game objects, transforms and components come from the scene pool
    /// (engine/core/ScenePool.h): a tree built in one go lies back to back in memory.
    static void* operator new(std::size_t size) { return scene_pool::Allocate(size); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return static_cast<std::size_t>(align) <= kCacheLine ? scene_pool::Allocate(size) : ::operator new(size, align);
    }
    static void operator delete(void* p, std::size_t size) noexcept { scene_pool::Free(p, size); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        if (static_cast<std::size_t>(align) <= kCacheLine)
            scene_pool::Free(p, size);
        else
            ::operator delete(p, align);
    }

    /// Unique for the life of the process; never reused.
    std::uint64_t GetInstanceID() const { return id_; }
    /// False once Destroy has been called (the object itself goes at the end of the frame).
    bool isAlive() const { return !destroyRequested_ && !dead_; }
    /// The C++ class name of this object ("game::GameManager"), for messages.
    std::string ClassName() const;

private:
    // The identity and the weak-reference cell first: the flags below end the object short of a
    // multiple of eight bytes, and a derived class's own small fields fill the rest of that word.
    std::uint64_t id_;
    mutable std::shared_ptr<Object*> life_;

protected:
    friend class Engine;
    template <typename T>
    friend class Ref;
    void MarkDead() {
        dead_ = true;
        if (life_) *life_ = nullptr;
    }
    /// True once the engine has removed the object (it is about to be deleted).
    bool dead() const { return dead_; }
    bool destroyRequested_ = false;

private:
    /// The cell that Refs share to learn of the object's end; made when the first Ref to the
    /// object is, so that the many objects nobody holds a Ref to cost no allocation of their own.
    const std::shared_ptr<Object*>& Life() const {
        if (!life_) life_ = std::make_shared<Object*>(dead_ ? nullptr : const_cast<Object*>(this));
        return life_;
    }

    bool dead_ = false;
};

/// A weak reference to a GameObject or Component: get() returns null after the target is
/// destroyed (from the moment Destroy is called), so holders never touch a dead object.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            life_ = static_cast<const Object*>(target)->Life();
            ptr_ = target;
        }
    }
    T* get() const {
        if (!life_ || *life_ == nullptr || static_cast<const Object*>(ptr_)->destroyRequested_) return nullptr;
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }

private:
    std::shared_ptr<Object*> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
