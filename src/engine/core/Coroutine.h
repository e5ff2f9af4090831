#pragma once
// Coroutines on C++20 coroutines. A member function returning engine::Coroutine can co_await:
//   co_await engine::NextFrame{};                     // the next frame
//   co_await engine::WaitForSeconds{1.5f};            // scaled game seconds
//   co_await engine::WaitForSecondsRealtime{1.0f};    // real seconds (virtual clock when headless)
//   co_await engine::WaitUntil{[&] { return ready; }};
//   co_await engine::WaitWhile{[&] { return busy; }};
//   co_await SceneManager::LoadSceneAsync("Game");    // an AsyncOperation (shared_ptr or reference)
//   co_await OtherRoutine();                           // another coroutine, to its end
//   co_await request;                                  // any shared_ptr<T> whose T has isDone()
//                                                      // (a web request), checked each frame
// Start it with Component::StartCoroutine(Routine()): it runs at once up to its first co_await,
// then resumes in the coroutine phase of the frame (after every Update and the due invokes), at
// the earliest in the next frame. It stops when its component's object is destroyed or
// deactivated, or with StopCoroutine.

#include "engine/core/AsyncOperation.h"

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

struct NextFrame {};
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

/// What a suspended coroutine waits for (engine internal, exposed for the scheduler).
struct CoroutineWait {
    enum class Kind { NextFrame, ScaledTime, RealTime, Until, While, Async, Child } kind = Kind::NextFrame;
    std::int64_t afterFrame = 0;  // resumes only in a later frame than this one
    double until = 0.0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> async;
    AsyncOperation* asyncRef = nullptr;
    std::shared_ptr<struct CoroutineState> child;
};

/// Shared state of a running coroutine; CoroutineHandle holds it to stop it.
struct CoroutineState {
    bool done = false;
    bool stopRequested = false;
};

class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::shared_ptr<CoroutineState> s) : state_(std::move(s)) {}
    /// True while the coroutine has neither finished nor been stopped.
    bool running() const { return state_ && !state_->done && !state_->stopRequested; }
    void Stop() {
        if (state_) state_->stopRequested = true;
    }
    const std::shared_ptr<CoroutineState>& state() const { return state_; }

private:
    std::shared_ptr<CoroutineState> state_;
};

class Coroutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Awaiter {
        bool ready = false;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        CoroutineWait wait;
        Component* owner = nullptr;

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitWhile w);
        Awaiter await_transform(std::shared_ptr<AsyncOperation> op);
        Awaiter await_transform(AsyncOperation& op);
        Awaiter await_transform(Coroutine&& child);
        /// Any operation with an isDone() member (web requests …), checked each frame.
        template <typename T>
        requires requires(const T& t) {
            { t.isDone() } -> std::convertible_to<bool>;
        }
        Awaiter await_transform(std::shared_ptr<T> op) {
            if (!op || op->isDone()) return {true};
            return await_transform(WaitUntil{[op] { return static_cast<bool>(op->isDone()); }});
        }
    };

    Coroutine() = default;
    explicit Coroutine(Handle h) : h_(h) {}
    Coroutine(Coroutine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() {
        if (h_) h_.destroy();
    }

    /// Gives up ownership of the frame (the scheduler takes it).
    Handle Release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

/// Starts a coroutine owned by `owner` (null: owned by the engine, stopped only by its handle or
/// when the engine ends).
CoroutineHandle StartCoroutine(Coroutine&& routine, Component* owner = nullptr);

}  // namespace engine
