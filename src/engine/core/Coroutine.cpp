/*
 * Turns each co_await into a CoroutineWait stored in the promise, which describes when the
 * coroutine may go on. An awaiter with ready set to true skips the suspension, so the routine
 * continues in the same frame.
 */
#include "engine/core/Coroutine.h"

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <exception>

namespace engine {

using Promise = Coroutine::promise_type;

void Promise::unhandled_exception() noexcept {
    std::string where = owner ? owner->name() : std::string("(engine)");
    try {
        // Rethrows the exception being handled, to sort it by type; both handlers log it, so none
        // leaves this noexcept function.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError("Coroutine of '{}' stopped by an exception: {}", where, e.what());
    } catch (...) {
        Debug::LogError("Coroutine of '{}' stopped by an unknown exception", where);
    }
}

namespace {
CoroutineWait Make(CoroutineWait::Kind k) {
    CoroutineWait w;
    w.kind = k;
    // Stamps the current frame, since a wait may end only in a later one.
    w.afterFrame = Time::frameCount();
    return w;
}
}  // namespace

Coroutine::Awaiter Promise::await_transform(NextFrame) {
    wait = Make(CoroutineWait::Kind::NextFrame);
    return {};
}

Coroutine::Awaiter Promise::await_transform(WaitForSeconds w) {
    wait = Make(CoroutineWait::Kind::ScaledTime);
    // Stored as an absolute time: 1.5 seconds awaited at 10.0 gives 11.5.
    wait.until = Time::timeAsDouble() + w.seconds;
    return {};
}

Coroutine::Awaiter Promise::await_transform(WaitForSecondsRealtime w) {
    wait = Make(CoroutineWait::Kind::RealTime);
    wait.until = Time::realtimeSinceStartupAsDouble() + w.seconds;
    return {};
}

Coroutine::Awaiter Promise::await_transform(WaitUntil w) {
    wait = Make(CoroutineWait::Kind::Until);
    wait.condition = std::move(w.condition);
    return {};
}

Coroutine::Awaiter Promise::await_transform(WaitWhile w) {
    wait = Make(CoroutineWait::Kind::While);
    wait.condition = std::move(w.condition);
    return {};
}

Coroutine::Awaiter Promise::await_transform(std::shared_ptr<AsyncOperation> op) {
    if (!op || op->isDone()) return {true};
    wait = Make(CoroutineWait::Kind::Async);
    wait.async = std::move(op);
    return {};
}

Coroutine::Awaiter Promise::await_transform(AsyncOperation& op) {
    if (op.isDone()) return {true};
    wait = Make(CoroutineWait::Kind::Async);
    // Only a pointer is kept here, so the operation must outlive the wait; the shared_ptr overload
    // keeps its operation alive itself.
    wait.asyncRef = &op;
    return {};
}

Coroutine::Awaiter Promise::await_transform(Coroutine&& child) {
    // The child gets the same owner and runs at once to its first co_await. If it ends there, the
    // parent goes on without waiting.
    CoroutineHandle h = StartCoroutine(std::move(child), owner);
    if (!h.running()) return {true};
    wait = Make(CoroutineWait::Kind::Child);
    wait.child = h.state();
    return {};
}

}  // namespace engine
