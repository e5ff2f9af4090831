/*
 * Gathers what the input sources report and hands it to the game frame by frame. Held keys, pad
 * values, touches and the mouse position change at once, while key edges, pointer events, mouse
 * movement and scroll wait in pending fields. BeginFrame moves those into the frame's fields,
 * empties the pending ones and advances the smoothed keyboard axes, so it has to run before the
 * frame's reads. Named queries look up a row of the axis table and combine its keys with mouse and
 * pad.
 */
#include "engine/input/InputState.h"

#include "engine/core/Debug.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kDeadZone = 0.19f;
constexpr float kMouseSensitivity = 0.1f;
constexpr float kTiltPerAxis = 0.5f;  // g of stand-in tilt at full arrow key / stick

float ApplyDeadZone(float v) {
    float a = std::fabs(v);
    if (a < kDeadZone) return 0.0f;
    // Rescaled so the value grows from 0 at the edge of the zone instead of jumping: 0.595 gives
    // 0.5, and 1 stays 1.
    return Mathf::Sign(v) * (a - kDeadZone) / (1.0f - kDeadZone);
}
int Idx(KeyCode k) { return static_cast<int>(k); }
}  // namespace

InputState::InputState() {
    using K = KeyCode;
    using E = Axis::Extra;
    auto pad = [](PadAxis a) { return static_cast<int>(a); };
    // Each row holds the name, positive keys, negative keys, pad axis (-1 for none), extra source
    // and whether it is a button. Horizontal and Vertical must stay the first two rows, since
    // acceleration reads their smoothed values by index.
    axes_ = {
        {"Horizontal", {K::D, K::RightArrow}, {K::A, K::LeftArrow}, pad(PadAxis::LeftX), E::None, false},
        {"Vertical", {K::W, K::UpArrow}, {K::S, K::DownArrow}, pad(PadAxis::LeftY), E::None, false},
        {"Sideways", {K::D}, {K::A}, pad(PadAxis::LeftX), E::None, false},
        {"Forwards", {K::W}, {K::S}, pad(PadAxis::LeftY), E::None, false},
        {"Upwards", {K::E, K::PageUp}, {K::Q, K::PageDown}, pad(PadAxis::RightY), E::None, false},
        {"Mouse X", {}, {}, pad(PadAxis::RightX), E::MouseX, false},
        {"Mouse Y", {}, {}, pad(PadAxis::RightY), E::MouseY, false},
        {"Mouse ScrollWheel", {}, {}, -1, E::Scroll, false},
        {"Jump", {K::Space, K::JoystickButton0}, {}, -1, E::None, true},
        {"Fire1", {K::LeftControl, K::Mouse0, K::JoystickButton1}, {}, pad(PadAxis::RightTrigger), E::None, true},
        {"Fire2", {K::LeftAlt, K::Mouse1, K::JoystickButton2}, {}, -1, E::None, true},
        {"Fire3", {K::LeftShift, K::Mouse2, K::JoystickButton3}, {}, -1, E::None, true},
        {"Submit", {K::Return, K::KeypadEnter, K::JoystickButton0}, {}, -1, E::None, true},
        {"Cancel", {K::Escape, K::JoystickButton1}, {}, -1, E::None, true},
    };
    // One slot per row at the same index, which is how GetAxis finds it.
    smoothed_.assign(axes_.size(), 0.0f);
}

void InputState::SetKey(KeyCode key, bool held) {
    int i = Idx(key);
    if (i <= 0 || i >= kKeys) return;
    // A repeated report of the same state makes no new edge, so key repeat does not look like
    // fresh presses.
    if (held_[i] == held) return;
    // Down and up are recorded separately: a key pressed and released between two frames reads as
    // down and up in the next one, though it is no longer held.
    held_[i] = held;
    (held ? pendingDown_ : pendingUp_)[i] = true;
}

void InputState::ReleaseAllKeys() {
    // Going through SetKey gives each key that was held its up edge in the next frame.
    for (int i = 1; i < kKeys; ++i) SetKey(static_cast<KeyCode>(i), false);
}

void InputState::SetPadAxis(PadAxis axis, float value) {
    int i = static_cast<int>(axis);
    if (i < 0 || i >= static_cast<int>(PadAxis::Count)) return;
    // NaN and infinity count as a centred stick, so they cannot spread into the axis values.
    if (!std::isfinite(value)) value = 0.0f;
    pad_[i] = Mathf::Clamp(value, -1.0f, 1.0f);
}

void InputState::AddPointerEvent(const PointerEvent& e) {
    pendingPointers_.push_back(e);
    // Negative ids are the mouse, which only moves the cursor here and never enters the touch
    // list.
    if (e.id < 0) {
        mousePosition_ = e.position;
        return;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const PointerEvent& t) { return t.id == e.id; });
    // The finger leaves the touch list at once, but its event is already queued, so the frame
    // still sees the release.
    if (e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel) {
        if (it != touches_.end()) touches_.erase(it);
    } else if (it != touches_.end()) {
        it->position = e.position;
        it->phase = e.phase;
    } else {
        touches_.push_back(e);
    }
}

void InputState::SetMousePosition(Vector2 pixels) { mousePosition_ = pixels; }
void InputState::AddMouseDelta(Vector2 pixels) { pendingMouseDelta_ += pixels; }
void InputState::AddScroll(Vector2 notches) { pendingScroll_ += notches; }
void InputState::SetAcceleration(const Vector3& g) { sensorAcceleration_ = g; }

void InputState::SetScreenSize(int width, int height) {
    // A report with a zero or negative side leaves the last good size in place.
    if (width > 0 && height > 0) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
}

void InputState::Reset() { *this = InputState(); }

// Copies the waiting input without consuming it; the smoothed axis values and the touch list are
// not part of the copy.
InputState::Pending InputState::PendingFrame() const {
    Pending p;
    p.held = held_;
    p.down = pendingDown_;
    p.up = pendingUp_;
    p.pad = pad_;
    p.padConnected = padConnected_;
    p.pointers = pendingPointers_;
    p.mousePosition = mousePosition_;
    p.mouseDelta = pendingMouseDelta_;
    p.scroll = pendingScroll_;
    p.acceleration = sensorAcceleration_;
    p.screenWidth = screenWidth_;
    p.screenHeight = screenHeight_;
    return p;
}

void InputState::SetPendingFrame(const Pending& p) {
    held_ = p.held;
    pendingDown_ = p.down;
    pendingUp_ = p.up;
    pad_ = p.pad;
    padConnected_ = p.padConnected;
    pendingPointers_.clear();
    for (const PointerEvent& e : p.pointers) AddPointerEvent(e);  // the touches follow them
    // Set after the replay, because mouse events among the pointers have just moved it.
    mousePosition_ = p.mousePosition;
    pendingMouseDelta_ = p.mouseDelta;
    pendingScroll_ = p.scroll;
    sensorAcceleration_ = p.acceleration;
    SetScreenSize(p.screenWidth, p.screenHeight);
}

void InputState::BeginFrame(float dt) {
    down_ = pendingDown_;
    up_ = pendingUp_;
    pendingDown_.fill(false);
    pendingUp_.fill(false);
    framePointers_ = std::move(pendingPointers_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    pendingPointers_.clear();
    frameMouseDelta_ = pendingMouseDelta_;
    pendingMouseDelta_ = Vector2::zero();
    frameScroll_ = pendingScroll_;
    pendingScroll_ = Vector2::zero();
    // Written as a negation so that NaN, which fails every comparison, becomes 0 as well as
    // negative times.
    if (!(dt >= 0.0f)) dt = 0.0f;

    // Keyboard smoothing: toward the pressed side at 3 units/s, back to rest at 3 units/s,
    // snapping through zero when the direction reverses.
    constexpr float sensitivity = 3.0f, gravity = 3.0f;
    for (std::size_t i = 0; i < axes_.size(); ++i) {
        const Axis& a = axes_[i];
        // Buttons and mouse axes are not smoothed, so their slots stay 0.
        if (a.button || a.extra != Axis::Extra::None) continue;
        const float target = RawOf(a);
        float& v = smoothed_[i];
        // With the value at -0.6 and D newly pressed, it starts from 0; a frame of 0.1 s then
        // brings it to 0.3, and full deflection takes a third of a second.
        if (target != 0.0f && v != 0.0f && Mathf::Sign(target) != Mathf::Sign(v)) v = 0.0f;
        v = Mathf::MoveTowards(v, target, (target != 0.0f ? sensitivity : gravity) * dt);
    }
}

bool InputState::GetKey(KeyCode k) const {
    int i = Idx(k);
    return i > 0 && i < kKeys && held_[i];
}
bool InputState::GetKeyDown(KeyCode k) const {
    int i = Idx(k);
    return i > 0 && i < kKeys && down_[i];
}
bool InputState::GetKeyUp(KeyCode k) const {
    int i = Idx(k);
    return i > 0 && i < kKeys && up_[i];
}
bool InputState::anyKey() const {
    return std::any_of(held_.begin(), held_.end(), [](bool b) { return b; });
}
bool InputState::anyKeyDown() const {
    return std::any_of(down_.begin(), down_.end(), [](bool b) { return b; });
}

const InputState::Axis* InputState::FindAxis(std::string_view name) const {
    for (const Axis& a : axes_)
        if (a.name == name) return &a;
    // Queries tend to run every frame, so an unknown name is logged once and then quietly gives
    // null.
    if (std::find(warnedNames_.begin(), warnedNames_.end(), name) == warnedNames_.end()) {
        warnedNames_.emplace_back(name);
        Debug::LogError("Input axis or button '{}' is not set up", name);
    }
    return nullptr;
}

bool InputState::HasAxis(std::string_view name) const {
    return std::any_of(axes_.begin(), axes_.end(), [&](const Axis& a) { return a.name == name; });
}

float InputState::RawOf(const Axis& a) const {
    float keys = 0.0f;
    for (KeyCode k : a.positive)
        if (held_[Idx(k)]) keys += 1.0f;
    for (KeyCode k : a.negative)
        if (held_[Idx(k)]) keys -= 1.0f;
    // Two keys of one side count as one, and opposite sides cancel: D with the right arrow gives
    // 1, D with A gives 0.
    return Mathf::Clamp(keys, -1.0f, 1.0f);
}

namespace {
// Picks the stronger deflection of either sign; on a tie the first one wins.
float Larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }
}  // namespace

float InputState::WithDevices(const Axis& a, float keys) const {
    float v = keys;
    switch (a.extra) {
        case Axis::Extra::MouseX: v = frameMouseDelta_.x * kMouseSensitivity; break;
        case Axis::Extra::MouseY: v = frameMouseDelta_.y * kMouseSensitivity; break;
        case Axis::Extra::Scroll: v = frameScroll_.y * kMouseSensitivity; break;
        default: break;
    }
    // The pad competes with keys or mouse instead of adding to them. For buttons a negative
    // reading counts as 0, and no dead zone applies.
    if (a.pad >= 0) v = Larger(v, a.button ? std::max(0.0f, pad_[a.pad]) : ApplyDeadZone(pad_[a.pad]));
    return v;
}

float InputState::GetAxis(std::string_view name) const {
    const Axis* a = FindAxis(name);
    if (!a) return 0.0f;
    // The distance from the start of the table is the row number, hence the slot in smoothed_.
    return WithDevices(*a, a->button ? RawOf(*a) : smoothed_[static_cast<std::size_t>(a - axes_.data())]);
}

float InputState::GetAxisRaw(std::string_view name) const {
    const Axis* a = FindAxis(name);
    if (!a) return 0.0f;
    return WithDevices(*a, RawOf(*a));
}

bool InputState::AnyKeyOf(const Axis& a, const std::array<bool, kKeys>& keys) const {
    for (KeyCode k : a.positive)
        if (keys[Idx(k)]) return true;
    for (KeyCode k : a.negative)
        if (keys[Idx(k)]) return true;
    return false;
}

bool InputState::GetButton(std::string_view name) const {
    const Axis* a = FindAxis(name);
    if (!a) return false;
    // A pad axis behind a button counts as held only beyond half its travel.
    return AnyKeyOf(*a, held_) || (a->button && a->pad >= 0 && pad_[a->pad] > 0.5f);
}

bool InputState::GetButtonDown(std::string_view name) const {
    const Axis* a = FindAxis(name);
    return a && AnyKeyOf(*a, down_);
}

bool InputState::GetButtonUp(std::string_view name) const {
    const Axis* a = FindAxis(name);
    return a && AnyKeyOf(*a, up_);
}

Vector3 InputState::acceleration() const {
    if (sensorAcceleration_) return *sensorAcceleration_;
    // Stand-in tilt: the pad's left stick, else the keyboard axes.
    float x = ApplyDeadZone(pad_[static_cast<int>(PadAxis::LeftX)]);
    float y = ApplyDeadZone(pad_[static_cast<int>(PadAxis::LeftY)]);
    // An exact test works here because the dead zone returns exactly 0.
    if (x == 0.0f && y == 0.0f) {
        x = smoothed_[0];  // Horizontal
        y = smoothed_[1];  // Vertical
    }
    x *= kTiltPerAxis;
    y *= kTiltPerAxis;
    // Chosen so the vector has length 1 like gravity at rest: a full tilt on x alone gives x = 0.5
    // and z of about -0.866.
    float z = -std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
    return {x, y, z};
}

}  // namespace engine
