/*
 * Runs small scene components, the spline path being the largest. CalculateTangents turns way
 * point positions into tangents and segment lengths, DistanceToPosition uses those lengths to turn
 * metres into segment units, GetPosition evaluates the curve, and Update places the object before
 * advancing along it. Tangents and lengths are derived data: they match the points and settings
 * only once CalculateTangents has run on them. The sliding prop works out its place from a stored
 * base at each physics step, while the remaining props act once at start or on a key press. The
 * tables near the end expose fields and operations by name.
 */
#include "game/props/Props.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Mathf;
using engine::Vector3;

// --- OrvoPath ---

engine::Transform& OrvoPath::Moved() { return Target ? *Target : transform(); }

// Assigning a field such as mode, a or closed does not rebuild the curve by itself, so the derived
// data is brought up to date when the component is enabled.
void OrvoPath::OnEnable() { CalculateTangents(); }

Vector3 OrvoPath::SegmentPoint(std::size_t i, float s) const {
    const WayPoint& p0 = WayPoints[i];
    const WayPoint& p1 = WayPoints[(i + 1) % WayPoints.size()];
    const float s2 = s * s, s3 = s2 * s;
    return p0.position * (2 * s3 - 3 * s2 + 1) + p1.position * (-2 * s3 + 3 * s2) + p0.outTangent * (s3 - 2 * s2 + s) +
           p1.inTangent * (s3 - s2);
}

// Works in three passes whose order matters: tangents from the positions, lengths from the
// resulting curve, then tangent scaling from the lengths. Since the first pass starts again from
// the positions, repeated calls do not pile up the scaling.
void OrvoPath::CalculateTangents() {
    const std::size_t n = WayPoints.size();
    if (n < 2) return;
    const bool loop = Loops();
    auto P = [&](std::ptrdiff_t i) -> Vector3 {
        const auto m = static_cast<std::ptrdiff_t>(n);
        // Adding m before the second modulo keeps the index non-negative, because % keeps the sign
        // in C++: with 4 points, i = -1 gives -1, then 3, the last point.
        return WayPoints[static_cast<std::size_t>(((i % m) + m) % m)].position;
    };
    for (std::size_t k = 0; k < n; ++k) {
        const auto i = static_cast<std::ptrdiff_t>(k);
        WayPoint& w = WayPoints[k];
        // Only an open path has ends. On a loop the first and last points take the general branch
        // and find their neighbours by wrapping.
        const bool first = k == 0 && !loop, last = k == n - 1 && !loop;
        if (mode == TangentsMode::Cardinal) {
            Vector3 tan;
            // An end has one neighbour, so its difference spans one segment instead of two;
            // doubling the factor makes up for that. With a = 0.5 and points at x = 0, 2, 6, the
            // first tangent is 2, the middle one 3 and the last 4.
            if (first)
                tan = (P(1) - P(0)) * (2 * a);
            else if (last)
                tan = (P(i) - P(i - 1)) * (2 * a);
            else
                tan = (P(i + 1) - P(i - 1)) * a;
            w.inTangent = w.outTangent = tan;
        } else {
            // As in the Cardinal ends, the single difference is used whole, without the division
            // by 2 found in the general case.
            if (first) {
                w.inTangent = w.outTangent = (P(1) - P(0)) * ((1 - t) * (1 - c) * (1 - b));
            } else if (last) {
                w.inTangent = w.outTangent = (P(i) - P(i - 1)) * ((1 - t) * (1 - c) * (1 + b));
            } else {
                const Vector3 d1 = P(i) - P(i - 1), d2 = P(i + 1) - P(i);
                // Tension shortens both tangents, bias shifts weight between the segments before
                // and after, and continuity enters with opposite signs in the two lines, so a
                // non-zero c can make the in and out tangents differ and put a corner at the
                // point. With t, c and b all 0 both equal (d1 + d2) / 2, the same as Cardinal with
                // a = 0.5.
                w.inTangent = d1 * ((1 - t) * (1 - c) * (1 + b) / 2) + d2 * ((1 - t) * (1 + c) * (1 - b) / 2);
                w.outTangent = d1 * ((1 - t) * (1 + c) * (1 + b) / 2) + d2 * ((1 - t) * (1 - c) * (1 - b) / 2);
            }
        }
    }
    // Segment lengths, by sampling.
    m_pathLength = 0;
    // An open path has one segment fewer than points. The loop below still visits the last point,
    // so that its distanceToNext becomes 0 instead of keeping an old value.
    const std::size_t segments = loop ? n : n - 1;
    for (std::size_t k = 0; k < n; ++k) {
        float len = 0;
        if (k < segments && sceneResolution > 0) {
            Vector3 prev = WayPoints[k].position;
            for (int j = 1; j <= sceneResolution; ++j) {
                const Vector3 q = SegmentPoint(k, static_cast<float>(j) / static_cast<float>(sceneResolution));
                // Sums straight chords between samples, so a higher sceneResolution follows bends
                // more closely at the cost of more curve evaluations.
                len += Vector3::Distance(prev, q);
                prev = q;
            }
        }
        WayPoints[k].distanceToNext = len;
        m_pathLength += len;
    }
    // Speed control: tangents scaled by the lengths on either side, so a distance moves evenly.
    if (positionMode == PositionMode::Distance && n >= 3) {
        for (std::size_t k = 0; k < n; ++k) {
            // The ends of an open path have a segment on one side only, so there is no ratio to
            // scale by.
            if (!loop && (k == 0 || k == n - 1)) continue;
            const float dIn = WayPoints[(k + n - 1) % n].distanceToNext, dOut = WayPoints[k].distanceToNext;
            const float sum = dIn + dOut;
            if (sum <= 0) continue;
            // The two factors add up to 2, so equal neighbours leave the tangents alone. With dIn
            // = 1 and dOut = 3 the in tangent is halved and the out tangent grows by 1.5.
            WayPoints[k].inTangent = WayPoints[k].inTangent * (2 * dIn / sum);
            WayPoints[k].outTangent = WayPoints[k].outTangent * (2 * dOut / sum);
        }
    }
}

// Brings d into 0..l. For d = 5 and l = 4, Repeat gives 1, PingPong gives 3 and Clamp gives 4. A
// length of 0 or less returns 0 first, so that the wrapping functions never get an empty range.
float OrvoPath::ClampPosition(float d, float l, PathWrapMode w) {
    if (l <= 0) return 0;
    switch (w) {
        case PathWrapMode::Repeat: return Mathf::Repeat(d, l);
        case PathWrapMode::PingPong: return Mathf::PingPong(d, l);
        case PathWrapMode::Clamp: break;
    }
    return Mathf::Clamp(d, 0.0f, l);
}

// Converts metres along the path to segment units: the whole part is the segment index, the
// fraction the share of its length. With lengths 2 and 4, l = 3 passes the first segment and gives
// 1 + (3 - 2) / 4 = 1.25. It relies on the lengths stored by CalculateTangents.
float OrvoPath::DistanceToPosition(float l) const {
    const std::size_t n = WayPoints.size();
    if (n < 2) return 0;
    std::size_t segments;
    if (Loops()) {
        l = m_pathLength > 0 ? Mathf::Repeat(l, m_pathLength) : 0;
        segments = n;
    } else {
        l = ClampPosition(l, m_pathLength, wrapMode);
        segments = n - 1;
    }
    float sum = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        const float len = WayPoints[i].distanceToNext;
        // A segment of zero length, such as one between two coinciding points, gives its own start
        // instead of dividing by zero.
        if (sum + len >= l) return static_cast<float>(i) + (len > 0 ? (l - sum) / len : 0.0f);
        sum += len;
    }
    // Reached when rounding leaves l just above the running sum; the result is then the end of the
    // last segment.
    return static_cast<float>(segments);
}

// Takes d in metres or in segment units according to positionMode. A looping path always repeats,
// whatever wrapMode says; an open one follows wrapMode.
Vector3 OrvoPath::GetPosition(float d) const {
    const std::size_t n = WayPoints.size();
    if (n == 0) return Vector3::zero();
    if (n == 1) return WayPoints[0].position;
    if (positionMode == PositionMode::Distance) d = DistanceToPosition(d);
    if (Loops()) {
        d = Mathf::Repeat(d, static_cast<float>(n));
        auto seg = static_cast<std::size_t>(std::floor(d));
        // Rounding can bring a wrapped value up to n itself. Using the last segment with s = 1
        // then gives the first point and keeps the index in range.
        if (seg >= n) seg = n - 1;
        return SegmentPoint(seg, d - static_cast<float>(seg));
    }
    d = ClampPosition(d, static_cast<float>(n - 1), wrapMode);
    auto seg = static_cast<std::size_t>(std::floor(d));
    // No segment starts at the last point of an open path, so that point is returned directly.
    if (seg >= n - 1) return WayPoints[n - 1].position;
    return SegmentPoint(seg, d - static_cast<float>(seg));
}

// Estimates the direction from two curve points 0.02 segments before and after d, then normalizes
// the difference.
Vector3 OrvoPath::GetTangent(float d) const {
    const std::size_t n = WayPoints.size();
    if (n == 0) return Vector3::forward();
    if (n == 1) return transform().forward();
    // Sampled in segment units, whatever the position mode.
    if (positionMode == PositionMode::Distance) d = DistanceToPosition(d);
    // GetPosition reads its modes from the members. d is in segment units by now, so the mode is
    // switched to Segment for the two samples to prevent a second conversion, and put back before
    // returning.
    OrvoPath& self = const_cast<OrvoPath&>(*this);
    const PositionMode keep = positionMode;
    self.positionMode = PositionMode::Segment;
    Vector3 ahead, behind;
    if (Loops()) {
        ahead = GetPosition(d + 0.02f);
        behind = GetPosition(d - 0.02f);
    } else {
        const float end = static_cast<float>(n - 1);
        d = ClampPosition(d, end, wrapMode);
        const PathWrapMode wrap = wrapMode;
        // Sampling near an end under Repeat could wrap one sample to the other end and spoil the
        // direction. Clamping makes the difference one-sided there: at d = 0 the samples are 0.02
        // and 0.
        self.wrapMode = PathWrapMode::Clamp;
        ahead = GetPosition(Mathf::Clamp(d + 0.02f, 0.0f, end));
        behind = GetPosition(Mathf::Clamp(d - 0.02f, 0.0f, end));
        self.wrapMode = wrap;
    }
    self.positionMode = keep;
    return (ahead - behind).normalized();
}

void OrvoPath::SetPosition(float d) { Moved().SetPosition(GetPosition(d)); }

void OrvoPath::SetOrientation(float d, float offset) {
    const Vector3 dir = offset == 0 ? GetTangent(d) : GetPosition(d + offset) - GetPosition(d);
    // Too short a vector gives no usable direction, so the present rotation stays. The limit is on
    // the squared length, which means a length of one millionth.
    if (dir.sqrMagnitude() < 1e-12f) return;
    Moved().SetRotation(engine::Quaternion::LookRotation(dir, Vector3::up()));
}

// Places the object on every update, even with autoPlay off, so a position set on it elsewhere is
// overwritten. Advancing comes last, so the starting position is shown before any movement.
void OrvoPath::Update() {
    const std::size_t n = WayPoints.size();
    // Holds the stored position itself at the ends, so that autoplay cannot push it far beyond and
    // delay a later reversal. In the wrapping modes it may grow freely, as GetPosition folds it
    // back.
    if ((!Loops() || n == 2) && wrapMode == PathWrapMode::Clamp) {
        const float end = positionMode == PositionMode::Distance ? m_pathLength : static_cast<float>(n > 0 ? n - 1 : 0);
        position = Mathf::Clamp(position, 0.0f, end);
    }
    SetPosition(position);
    if (autoPlay) {
        if (autoPlaySetOrientation) SetOrientation(position, 0);
        // The speed is in metres or segments per second, following positionMode. In Segment mode,
        // 0.2 takes 5 seconds per segment.
        position += autoPlaySpeed * engine::Time::deltaTime();
    }
}

// Picks a place that continues the path: beyond an end it repeats the end segment's step, and
// between two points it takes their midpoint. With points at x = 0 and 2, inserting at 0, 1 or 2
// gives x = -2, 1 or 4. With fewer than two points there is no step to repeat, so the component's
// own transform supplies the place.
void OrvoPath::InsertNode(int pos) {
    const int n = static_cast<int>(WayPoints.size());
    pos = std::clamp(pos, 0, n);
    WayPoint w;
    if (n == 0)
        w.position = transform().position();
    else if (n == 1)
        w.position = transform().position() + (pos == 0 ? transform().forward() : transform().forward() * -1.0f);
    else if (pos == 0)
        w.position = WayPoints[0].position * 2.0f - WayPoints[1].position;
    else if (pos == n)
        w.position = WayPoints[static_cast<std::size_t>(n - 1)].position * 2.0f -
                     WayPoints[static_cast<std::size_t>(n - 2)].position;
    else
        w.position = (WayPoints[static_cast<std::size_t>(pos - 1)].position +
                      WayPoints[static_cast<std::size_t>(pos)].position) *
                     0.5f;
    WayPoints.insert(WayPoints.begin() + pos, w);
    CalculateTangents();
}

void OrvoPath::RemoveNode(int node) {
    if (node < 0 || node >= static_cast<int>(WayPoints.size())) return;
    WayPoints.erase(WayPoints.begin() + node);
}

// Node 0 has nothing before it and is refused. The swap carries along tangents and lengths that
// belonged to the old neighbours, hence the recalculation.
void OrvoPath::MoveNodeUp(int node) {
    if (node <= 0 || node >= static_cast<int>(WayPoints.size())) return;
    std::swap(WayPoints[static_cast<std::size_t>(node)], WayPoints[static_cast<std::size_t>(node - 1)]);
    CalculateTangents();
}

void OrvoPath::MoveNodeDown(int node) {
    // Testing node + 1 refuses the last node, which has no successor to swap with.
    if (node < 0 || node + 1 >= static_cast<int>(WayPoints.size())) return;
    std::swap(WayPoints[static_cast<std::size_t>(node)], WayPoints[static_cast<std::size_t>(node + 1)]);
    CalculateTangents();
}

// Tangents and lengths come from differences between points, which a common shift leaves
// unchanged, so no recalculation is needed.
void OrvoPath::MoveAllPoints(const Vector3& delta) {
    for (WayPoint& w : WayPoints) w.position = w.position + delta;
}

// The result is the arithmetic mean: points at x = 0, 1 and 5 give 2.
Vector3 OrvoPath::GetMedianPoint() const {
    if (WayPoints.empty()) return Vector3::zero();
    Vector3 s = Vector3::zero();
    for (const WayPoint& w : WayPoints) s = s + w.position;
    return s / static_cast<float>(WayPoints.size());
}

std::vector<Vector3> OrvoPath::Points() const {
    std::vector<Vector3> out;
    for (const WayPoint& w : WayPoints) out.push_back(w.position);
    return out;
}

// Replaces the whole path. Tangents and lengths start at zero and are then derived from the new
// positions.
void OrvoPath::SetPoints(const std::vector<Vector3>& points) {
    WayPoints.clear();
    for (const Vector3& p : points) WayPoints.push_back(WayPoint{p, {}, {}, 0});
    CalculateTangents();
}

// --- MovableObject ---

void MovableObject::Awake() { m_basePos = transform().position(); }

// The body is optional: when the lookup gives null, Step moves the transform directly.
void MovableObject::OnEnable() { m_rb = GetComponent<engine::Rigidbody>(); }

void MovableObject::FixedUpdate() { Step(engine::Time::fixedDeltaTime(), engine::Time::fixedTime()); }

void MovableObject::Step(float dt, float time) {
    // Holding both keys cancels out. Under Sine or Triangle the position is overwritten below, so
    // the keys have an effect only with None.
    if (engine::Input::GetKey(keyIncrement)) position += rate * dt;
    if (engine::Input::GetKey(keyDecrement)) position -= rate * dt;
    if (autoMode == AutoMovement::Sine)
        position = std::sin(2.0f * Mathf::PI * autoFrequency * time) * autoAmplitude;
    else if (autoMode == AutoMovement::Triangle)
        position = -autoAmplitude + Mathf::PingPong(4.0f * autoAmplitude * autoFrequency * time, 2.0f * autoAmplitude);
    // The limits apply to the automatic modes too: an amplitude of 0.4 with max 0.25 makes the
    // object pause at 0.25.
    position = Mathf::Clamp(position, min, max);
    // Measured from the base stored in Awake, so steps do not accumulate drift. The length of
    // direction scales the travel, as it is not normalized here.
    const Vector3 p = m_basePos + direction * position;
    if (m_rb)
        m_rb->MovePosition(p);
    else
        transform().SetPosition(p);
}

// --- ApplicationQuit, SetActive, TextEqualizer ---

void ApplicationQuit::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    const std::string p = engine::Application::platform();
    // On a platform named in neither list both flags are false, and Escape does nothing.
    const bool isDesktop = p == "linux" || p == "windows" || p == "macos" || p == "osx";
    const bool isMobile = p == "android" || p == "ios" || p == "wp8";
    if ((desktop && isDesktop) || (mobile && isMobile)) engine::Application::Quit();
}

// Empty slots are skipped, so fewer than seven objects may be assigned.
void SetActive::Awake() {
    for (engine::GameObject* g : {_1, _2, _3, _4, _5, _6, _7})
        if (g) g->SetActive(true);
}

// Needs two passes, because the common size is known only after every label has been measured.
void TextEqualizer::Start() {
    engine::Debug::Log("start");
    if (texts.empty()) return;
    for (engine::Text* label : texts) {
        if (!label) continue;
        label->resizeTextForBestFit = true;
        label->resizeTextMaxSize = 100;
        label->resizeTextMinSize = 1;
        engine::Rect rect;
        engine::UiAffine toScreen;
        const engine::Vector2 screen(static_cast<float>(engine::Input::screenWidth()),
                                     static_cast<float>(engine::Input::screenHeight()));
        const engine::Vector2 rectSize = engine::UiLayout::Locate(label->transform(), screen, rect, toScreen)
                                             ? rect.size()
                                             : label->transform().rect().sizeDelta;
        // The starting value of size acts as an upper limit: from 250, labels fitting 40, 28 and
        // 55 end at 28.
        size = std::min(size, label->SizeFor(rectSize));
    }
    for (engine::Text* label : texts) {
        if (!label) continue;
        // Best fit was on for measuring only; left on, it would let each label choose its own size
        // again.
        label->resizeTextForBestFit = false;
        label->fontSize = size;
    }
}

// --- tables ---

const engine::FieldTable& OrvoPath::Fields() const {
    using C = OrvoPath;
    // Built on the first call and then shared by all instances. The enum names stand in the order
    // of the enum values. WayPoints passes through Points and SetPoints, so only positions are
    // exposed and assigning them rebuilds the derived data.
    static const auto tbl = engine::FieldTable::Of<C>({{"mode", &C::mode, {"Cardinal", "TCB"}},
                                                       {"a", &C::a},
                                                       {"t", &C::t},
                                                       {"c", &C::c},
                                                       {"b", &C::b},
                                                       {"closed", &C::closed},
                                                       {"positionMode", &C::positionMode, {"Segment", "Distance"}},
                                                       {"wrapMode", &C::wrapMode, {"Clamp", "Repeat", "PingPong"}},
                                                       {"WayPoints", &C::Points, &C::SetPoints},
                                                       {"sceneResolution", &C::sceneResolution},
                                                       {"sceneShowCaptions", &C::sceneShowCaptions},
                                                       {"sceneShowProjection", &C::sceneShowProjection},
                                                       {"sceneShowDistances", &C::sceneShowDistances},
                                                       {"sceneShowAbsoluteDistances", &C::sceneShowAbsoluteDistances},
                                                       {"sceneShowHeights", &C::sceneShowHeights},
                                                       {"sceneShowTangents", &C::sceneShowTangents},
                                                       {"sceneTangentProjection", &C::sceneTangentProjection},
                                                       {"sceneTangentScale", &C::sceneTangentScale},
                                                       {"Target", &C::Target},
                                                       {"position", &C::position},
                                                       {"autoPlay", &C::autoPlay},
                                                       {"autoPlaySpeed", &C::autoPlaySpeed},
                                                       {"autoPlaySetOrientation", &C::autoPlaySetOrientation},
                                                       {"m_pathLength", &C::m_pathLength}},
                                                      &Component::Fields());
    return tbl;
}

const engine::OperationTable& OrvoPath::Operations() const {
    using C = OrvoPath;
    static const auto tbl = engine::OperationTable::Of<C>({{"CalculateTangents", &C::CalculateTangents},
                                                           {"SetPosition", &C::SetPosition},
                                                           {"InsertNode", &C::InsertNode},
                                                           {"RemoveNode", &C::RemoveNode},
                                                           {"MoveNodeUp", &C::MoveNodeUp},
                                                           {"MoveNodeDown", &C::MoveNodeDown}},
                                                          &Component::Operations());
    return tbl;
}

const engine::FieldTable& MovableObject::Fields() const {
    using C = MovableObject;
    // m_rb is left out because OnEnable looks it up again.
    static const auto tbl = engine::FieldTable::Of<C>({{"position", &C::position},
                                                       {"max", &C::max},
                                                       {"min", &C::min},
                                                       {"direction", &C::direction},
                                                       {"rate", &C::rate},
                                                       {"autoMode", &C::autoMode, {"None", "Sine", "Triangle"}},
                                                       {"autoAmplitude", &C::autoAmplitude},
                                                       {"autoFrequency", &C::autoFrequency},
                                                       {"keyIncrement", &C::keyIncrement},
                                                       {"keyDecrement", &C::keyDecrement},
                                                       {"m_basePos", &C::m_basePos}},
                                                      &Component::Fields());
    return tbl;
}

const engine::FieldTable& ApplicationQuit::Fields() const {
    static const auto tbl = engine::FieldTable::Of<ApplicationQuit>(
        {{"desktop", &ApplicationQuit::desktop}, {"mobile", &ApplicationQuit::mobile}}, &Component::Fields());
    return tbl;
}

const engine::FieldTable& SetActive::Fields() const {
    using C = SetActive;
    static const auto tbl = engine::FieldTable::Of<C>({{"_1", &C::_1},
                                                       {"_2", &C::_2},
                                                       {"_3", &C::_3},
                                                       {"_4", &C::_4},
                                                       {"_5", &C::_5},
                                                       {"_6", &C::_6},
                                                       {"_7", &C::_7}},
                                                      &Component::Fields());
    return tbl;
}

const engine::FieldTable& TextEqualizer::Fields() const {
    static const auto tbl = engine::FieldTable::Of<TextEqualizer>(
        {{"texts", &TextEqualizer::texts}, {"size", &TextEqualizer::size}}, &Component::Fields());
    return tbl;
}

// A new component class in this group needs its own entry here to be known to the registry by
// name.
void RegisterPropComponents(engine::ComponentRegistry& r) {
    r.Register<OrvoPath>("OrvoPath")
        .Register<MovableObject>("MovableObject")
        .Register<ApplicationQuit>("ApplicationQuit")
        .Register<SetActive>("SetActive")
        .Register<TextEqualizer>("TextEqualizer");
}

}  // namespace game
