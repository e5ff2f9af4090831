/*
 * Steps the engine on a virtual clock: each RunFrame hands the frame loop the same frame time,
 * with the input script as a callback if one is set. The other Run methods repeat RunFrame until a
 * count, a game time, a quit or a predicate ends them. FramesForSeconds runs nothing and only
 * computes a count.
 */
#include "engine/platform/HeadlessDriver.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

// frameTime_ starts at 1/60 so that a frameTime refused by SetFrameTime still leaves a usable
// value.
HeadlessDriver::HeadlessDriver(Engine& engine, double frameTime)
    : engine_(engine), loop_(engine), frameTime_(1.0 / 60.0) {
    SetFrameTime(frameTime);
    Input::state().Reset();
    Application::SetWindowed(false);
}

void HeadlessDriver::SetFrameTime(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(seconds > 0.0) || seconds > 10.0) {
        Debug::LogError("HeadlessDriver: frame time {} s is outside (0, 10]; keeping {} s", seconds, frameTime_);
        return;
    }
    frameTime_ = seconds;
}

void HeadlessDriver::RunFrame() {
    std::int64_t frame = engine_.frames() + 1;
    if (script_)
        loop_.RunFrame(frameTime_, [&](InputState& in) { script_(frame, in); });
    else
        loop_.RunFrame(frameTime_);
}

void HeadlessDriver::RunFrames(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) RunFrame();
}

std::int64_t HeadlessDriver::RunSeconds(double gameSeconds, std::int64_t maxFrames) {
    const double target = engine_.time().time + gameSeconds;
    std::int64_t frames = 0;
    // The 1e-9 margin keeps a sum of frame times that rounds just short of the target from costing
    // an extra frame.
    while (engine_.time().time + 1e-9 < target && !Application::isQuitting()) {
        if (frames >= maxFrames) {
            Debug::LogError("HeadlessDriver: {} s of game time not reached after {} frames (time scale {}); stopped",
                            gameSeconds, frames, engine_.time().timeScale);
            break;
        }
        RunFrame();
        ++frames;
    }
    return frames;
}

std::int64_t HeadlessDriver::FramesForSeconds(double seconds, double frameTime, double maxDeltaTime,
                                              std::int64_t maxFrames) {
    if (!std::isfinite(seconds) || seconds < 0.0 || !std::isfinite(frameTime) || !(frameTime > 0.0)) return -1;
    // With seconds 1, frameTime 0.5 and maxDeltaTime 1/3, length is 1/3 and the result 3 frames,
    // not 2.
    const double length = maxDeltaTime > 0.0 ? std::min(frameTime, maxDeltaTime) : frameTime;
    const double quotient = seconds / length;
    if (!std::isfinite(quotient) || quotient > static_cast<double>(maxFrames) + 0.5) return -1;
    // seconds / length carries the rounding of both numbers (a few ulps of the quotient): a
    // quotient that close to a whole number is that number, anything above it needs one more frame.
    const double whole = std::round(quotient);
    const double frames = std::fabs(quotient - whole) <= 1e-9 + quotient * 1e-12 ? whole : std::ceil(quotient);
    if (frames > static_cast<double>(maxFrames)) return -1;
    return static_cast<std::int64_t>(frames);
}

bool HeadlessDriver::RunUntilQuit(std::int64_t maxFrames) {
    for (std::int64_t i = 0; i < maxFrames && !Application::isQuitting(); ++i) RunFrame();
    return Application::isQuitting();
}

bool HeadlessDriver::RunUntil(const std::function<bool()>& pred, std::int64_t maxFrames) {
    // pred is also tested before the first frame, so no frame runs if it already holds, and once
    // more for the return value.
    for (std::int64_t i = 0; i < maxFrames && !pred() && !Application::isQuitting(); ++i) RunFrame();
    return pred();
}

}  // namespace engine
