#pragma once
// Calls a function of a shared library opened on first use: the function is looked up in the
// library once, by name, and kept in the caller's slot. When the library or the function is
// missing the call does nothing and answers a value-initialised result (0, null, false).
//
//   static std::atomic<void*> slot{nullptr};
//   return engine::LibraryCall<decltype(&::SDL_PollEvent)>::Call(Sdl(), "SDL_PollEvent", slot, event);
//
// The function type comes from the library's own header (decltype of its declaration), so a
// forwarder cannot disagree with the function it calls.

#include <dlfcn.h>

#include <atomic>
#include <type_traits>

namespace engine {

template <typename F>
struct LibraryCall;

template <typename R, typename... A>
struct LibraryCall<R (*)(A...)> {
    static R Call(void* library, const char* name, std::atomic<void*>& slot, A... a) {
        void* fn = slot.load(std::memory_order_acquire);
        if (fn == nullptr) {
            fn = library != nullptr ? dlsym(library, name) : nullptr;
            if (fn == nullptr) {
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R{};
            }
            slot.store(fn, std::memory_order_release);
        }
        return reinterpret_cast<R (*)(A...)>(fn)(a...);
    }
};

}  // namespace engine
