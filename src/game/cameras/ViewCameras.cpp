/*
 * Moves, turns and zooms cameras in LateUpdate, after the frame's movement. Several components
 * hold wanted values (angles, position, field of view) that input or a target changes, and ease
 * the transform or camera toward them by a damping rate times the frame time. Wanted values that
 * come from the current pose are read in OnEnable or Start, so the view starts without a jump.
 * FieldOfViewInput touches no camera: it writes to the FieldOfViewController on its own object,
 * which turns the values into the camera's angle.
 */
#include "game/cameras/ViewCameras.h"

#include "game/cameras/FreeCameraSwitch.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

namespace game {

using engine::Input;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

// Brings an angle into min..max by whole turns; one that fits nowhere goes to the nearer limit.
// The limits may span the 0 mark: with 300 and 60, max becomes 420 and an angle of 10 comes back
// as 370, so a result can lie outside 0 to 360.
float ClampViewAngle(float a, float min, float max) {
    while (max < min) max += 360.0f;
    while (a > max) a -= 360.0f;
    while (a < min) a += 360.0f;
    // Here a is at least min yet past max, so it lies in the gap between them. With limits -60 and
    // 60, 200 goes down to -160 and up to 200 again; that is 180 or more from the middle, 0, and
    // gives -60, while 100 gives 60.
    if (a > max) return a - (min + max) * 0.5f >= 180.0f ? min : max;
    return a;
}

namespace {

float Dt() { return engine::Time::deltaTime(); }

// Keys move the wanted position: sideways, up and along the flattened view direction.
void MoveWanted(const engine::Transform& t, Vector3& wanted, float speed) {
    // Flattened and made unit length again, forward motion keeps its speed and height when the
    // view looks down; sideways and upwards follow the camera's own axes.
    Vector3 flat = t.forward();
    flat.y = 0.0f;
    flat = flat.normalized();
    wanted = wanted + (t.right() * Input::GetAxis("Sideways") + t.up() * Input::GetAxis("Upwards") +
                       flat * Input::GetAxis("Forwards")) *
                          (speed * Dt());
}

// The wheel sets the wanted field of view; the camera's moves toward it.
void WheelFov(engine::Camera* cam, float& wanted, float minFov, float maxFov, float sensitivity, float damping) {
    // A positive wheel value narrows the view: with sensitivity 10, a value of 0.1 takes 60 to 59
    // if the limits allow. The wheel step is not multiplied by the frame time, while the easing
    // below is.
    wanted = Mathf::Clamp(wanted - Input::GetAxis("Mouse ScrollWheel") * sensitivity, minFov, maxFov);
    if (cam) cam->fieldOfView = Mathf::Lerp(cam->fieldOfView, wanted, damping * Dt());
}

// Stops physics from turning an object whose rotation the script sets. Constraints already set
// stay, and the result is null when there is no body.
engine::Rigidbody* FrozenBody(engine::Component& c) {
    auto* rb = c.GetComponent<engine::Rigidbody>();
    if (rb) rb->constraints |= engine::RigidbodyConstraints::FreezeRotation;
    return rb;
}

Vector3 LookPoint(const engine::Rigidbody* rb, const engine::Transform& target) {
    return rb ? rb->worldCenterOfMass() : target.position();
}

void TurnToward(engine::Transform& t, const Vector3& point, float damping) {
    const Vector3 dir = point - t.position();
    // Less than 0.0001 units from the point there is no usable direction to look in, so the
    // rotation stays.
    if (dir.sqrMagnitude() < 1e-8f) return;
    t.SetRotation(Quaternion::Slerp(t.rotation(), Quaternion::LookRotation(dir), damping * Dt()));
}

}  // namespace

// --- CamFixTo ---

void CamFixTo::LateUpdate() {
    if (Pos) transform().SetPositionAndRotation(Pos->position(), Pos->rotation());
}

// --- CamFreeView ---

void CamFreeView::SetLocalEulerAngles(const Vector3& angles) {
    const float roll = transform().localEulerAngles().z;
    transform().SetLocalEulerAngles(Vector3(angles.x, angles.y, roll));
    // The wanted angles must follow too, or the next LateUpdate would ease back to the old ones.
    // They are clamped while the transform is not, so an angle outside the limits shows at first
    // and is then eased in.
    m_rotV = ClampViewAngle(angles.x, minV, maxV);
    m_rotH = ClampViewAngle(angles.y, minH, maxH);
}

void CamFreeView::Start() {
    const Vector3 e = transform().localEulerAngles();
    m_rotH = e.y;
    m_rotV = e.x;
    m_Camera = GetComponent<engine::Camera>();
    if (m_Camera) m_fov = m_savedFov = m_Camera->fieldOfView;
}

// Reading the pose here lets others place the object while it is inactive: FreeCameraSwitch sets
// the pose first, then activates the object, and the view goes on from there.
void CamFreeView::OnEnable() {
    const Vector3 e = transform().localEulerAngles();
    m_rotH = e.y;
    m_rotV = e.x;
    m_Pos = transform().localPosition();
    if (!m_Camera) {
        m_Camera = GetComponent<engine::Camera>();
        if (m_Camera) m_savedFov = m_Camera->fieldOfView;
    }
    if (m_Camera) m_fov = m_Camera->fieldOfView;
}

void CamFreeView::OnDisable() {
    if (m_Camera) m_Camera->fieldOfView = m_savedFov;
}

void CamFreeView::LateUpdate() {
    const float dt = Dt();
    m_rotH = ClampViewAngle(m_rotH + Input::GetAxis("Mouse X") * sensitivityH, minH, maxH);
    m_rotV = ClampViewAngle(m_rotV - Input::GetAxis("Mouse Y") * sensitivityV, minV, maxV);
    const Vector3 e = transform().localEulerAngles();
    // LerpAngle goes the short way round, so a wanted angle of -10 and a transform that reports
    // 350 agree.
    transform().SetLocalEulerAngles(
        Vector3(Mathf::LerpAngle(e.x, m_rotV, dampingV * dt), Mathf::LerpAngle(e.y, m_rotH, dampingH * dt), e.z));
    WheelFov(m_Camera, m_fov, minFov, maxFov, fovSensitivity, fovDamping);
    if (moveSpeed > 0.0f) MoveWanted(transform(), m_Pos, moveSpeed);
    // Runs even when moveSpeed is 0: the keys then leave m_Pos alone, and the object is held at
    // that position.
    transform().SetLocalPosition(Vector3::Lerp(transform().localPosition(), m_Pos, moveDamping * dt));
}

// --- CamMouseOrbit ---

void CamMouseOrbit::Start() {
    // x and y are named after the mouse axes: x is the yaw, about the y axis, and y the pitch,
    // about the x axis.
    const Vector3 e = transform().eulerAngles();
    x = e.y;
    y = e.x;
    FrozenBody(*this);
}

void CamMouseOrbit::LateUpdate() {
    if (!target) return;
    const float dt = Dt();
    // With keyForEnable off the mouse steers at all times; with it on, one of the two keys must be
    // held. The clamps and easing below run either way.
    const bool mouse = !keyForEnable || Input::GetKey(enableKeyCode) || Input::GetKey(enableKeyCodeAlt);
    if (mouse) {
        x += Input::GetAxis("Mouse X") * xSpeed;
        y -= Input::GetAxis("Mouse Y") * ySpeed;
        distance -= Input::GetAxis("Mouse ScrollWheel") * distSpeed;
    }
    y = ClampViewAngle(y, yMinLimit, yMaxLimit);
    distance = Mathf::Clamp(distance, distMinLimit, distMaxLimit);
    dist = Mathf::Lerp(dist, distance, distDamping * dt);
    const Quaternion rot = Quaternion::Slerp(transform().rotation(), Quaternion::Euler(y, x, 0.0f), orbitDamping * dt);
    // The position comes from the eased rotation, not the wanted one, so the target stays in the
    // middle of the view while the camera swings. Unturned, with dist 10, the camera sits 10 units
    // from the target along -z and looks along +z.
    transform().SetPositionAndRotation(target->position() + rot * Vector3(0.0f, 0.0f, -dist), rot);
}

// --- CamSmoothLookAt ---

void CamSmoothLookAt::Start() {
    m_Pos = transform().position();
    m_Camera = GetComponent<engine::Camera>();
    if (m_Camera) m_fov = m_savedFov = m_Camera->fieldOfView;
}

void CamSmoothLookAt::OnEnable() {
    m_Pos = transform().position();
    if (!m_Camera) {
        m_Camera = GetComponent<engine::Camera>();
        if (m_Camera) m_savedFov = m_Camera->fieldOfView;
    }
    if (m_Camera) m_fov = m_Camera->fieldOfView;
    m_rb = FrozenBody(*this);
}

void CamSmoothLookAt::OnDisable() {
    if (m_Camera) m_Camera->fieldOfView = m_savedFov;
}

void CamSmoothLookAt::LateUpdate() {
    if (!target) return;
    const Vector3 look = LookPoint(m_rb, *target);
    MoveWanted(transform(), m_Pos, moveSpeed);
    // Moved before it is turned, so TurnToward measures the direction from the new position.
    transform().SetPosition(Vector3::Lerp(transform().position(), m_Pos, moveDamping * Dt()));
    TurnToward(transform(), look, damping);
    WheelFov(m_Camera, m_fov, minFov, maxFov, fovSensitivity, fovDamping);
}

// --- CamSmoothLookAtFromPos ---

void CamSmoothLookAtFromPos::OnEnable() { m_rb = FrozenBody(*this); }

void CamSmoothLookAtFromPos::LateUpdate() {
    if (!target) return;
    // Turning comes first because the position uses transform().forward(): positionZ shifts along
    // the new view direction, where negative is back, and positionY along world up.
    TurnToward(transform(), LookPoint(m_rb, *target), damping);
    if (pos) transform().SetPosition(pos->position() + Vector3::up() * positionY + transform().forward() * positionZ);
}

// --- FieldOfViewController ---

void FieldOfViewController::ResetFieldOfView(float angle) { fieldOfView = m_currentFov = angle; }

// size is half of what should fit, as the angle is doubled: a size of 5 at distance 5 gives 2 × 45
// = 90 degrees. At distance 0 a positive size gives 180, which LateUpdate cuts to 170.
float FieldOfViewController::GetFovAngleBySize(float size, float distance) const {
    if (clampedSize) size = Mathf::Clamp(size, minSize, maxSize);
    return 2.0f * std::atan2(size, distance) * Mathf::Rad2Deg;
}

void FieldOfViewController::OnEnable() {
    m_cam = GetComponent<engine::Camera>();
    m_trans = &transform();
    // In Free mode the camera's own angle is the start; in the other modes m_firstRun lets an
    // angle framed on the first frame apply at once.
    if (mode == Mode::Free && m_cam) fieldOfView = m_currentFov = m_cam->fieldOfView;
    m_firstRun = true;
}

void FieldOfViewController::LateUpdate() {
    // The renderer is looked up when target changes, not in every frame, so one added later to the
    // same target goes unnoticed.
    if (target != m_cachedTarget) {
        m_cachedTarget = target;
        m_targetRenderer = target ? target->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
    }
    if (clampedFov) fieldOfView = Mathf::Clamp(fieldOfView, minFov, maxFov);
    if (clampedSize) targetSize = Mathf::Clamp(targetSize, minSize, maxSize);
    // This value stands in Free mode, without a target, and in AdjustToTarget when the target has
    // no MeshRenderer.
    float wanted = fieldOfView;
    bool framed = false;
    if (target && mode == Mode::AdjustSizeToTargetDistance) {
        wanted = GetFovAngleBySize(targetSize + targetSizeOffset,
                                   Vector3::Distance(target->position(), m_trans->position()));
        framed = true;
    } else if (target && mode == Mode::AdjustToTarget && m_targetRenderer) {
        const engine::Bounds b = m_targetRenderer->bounds();
        // The length of the extents is the radius of a sphere round the box, so the box fits from
        // whichever side it is seen.
        wanted = GetFovAngleBySize(b.extents.magnitude() + targetSizeOffset,
                                   Vector3::Distance(b.center, m_trans->position()));
        framed = true;
    }
    if (framed) {
        if (clampedFov) wanted = Mathf::Clamp(wanted, minFov, maxFov);
        if (m_firstRun) m_currentFov = wanted;
    }
    // Cleared even when nothing was framed, so with damping on a target set later is eased to.
    m_firstRun = false;
    // Holds even with clampedFov off, and keeps the angle above 0 and below 180, the ends at which
    // a perspective view breaks down.
    wanted = Mathf::Clamp(wanted, 0.05f, 170.0f);
    if (damped) wanted = Mathf::Lerp(m_currentFov, wanted, damping * Dt());
    m_currentFov = wanted;
    if (m_cam) m_cam->fieldOfView = wanted;
}

// --- FieldOfViewInput ---

void FieldOfViewInput::OnEnable() { m_fov = GetComponent<FieldOfViewController>(); }

// Positive deltas shrink the angle or size, which zooms in. Only the controller's fields change;
// its LateUpdate clamps and applies them. SizeProportional steps by a share of the present size:
// with sizeSensitivity 0.1, a delta of 1 takes 10 to 9 and 100 to 90.
void FieldOfViewInput::Move(float delta) {
    if (!isActiveAndEnabled() || !m_fov) return;
    const float d = -delta;
    switch (parameter) {
        case MoveParameter::Angle: m_fov->fieldOfView += d * angleSensitivity; break;
        case MoveParameter::Size: m_fov->targetSize += d * sizeSensitivity; break;
        case MoveParameter::SizeProportional: m_fov->targetSize *= 1.0f + d * sizeSensitivity; break;
    }
}

void FieldOfViewInput::ResetDefaults() {
    if (!isActiveAndEnabled() || !m_fov) return;
    // Size and SizeProportional share sizeDefault. The wanted value is set, not the current angle,
    // so a damped controller eases back to it.
    if (parameter == MoveParameter::Angle)
        m_fov->fieldOfView = angleDefault;
    else
        m_fov->targetSize = sizeDefault;
}

void FieldOfViewInput::ProcessStandardInput() { Move(Input::GetAxis(axisName)); }

void FieldOfViewInput::OnScroll(float delta) {
    if (source != InputSource::Messages) return;
    const int h = Input::screenHeight();
    // Dividing by the screen height makes the step a share of the screen: 54 on a height of 1080
    // becomes 0.05. With a height of 0 the message is dropped.
    if (h > 0) Move(delta / static_cast<float>(h));
}

void FieldOfViewInput::LateUpdate() {
    if (source == InputSource::StandardInput) ProcessStandardInput();
}

// --- tables ---

const engine::FieldTable& CamFixTo::Fields() const {
    static const auto t = engine::FieldTable::Of<CamFixTo>({{"Pos", &CamFixTo::Pos}}, &Component::Fields());
    return t;
}

const engine::FieldTable& CamFreeView::Fields() const {
    using C = CamFreeView;
    static const auto t = engine::FieldTable::Of<C>({{"sensitivityH", &C::sensitivityH},
                                                     {"sensitivityV", &C::sensitivityV},
                                                     {"dampingH", &C::dampingH},
                                                     {"dampingV", &C::dampingV},
                                                     {"moveSpeed", &C::moveSpeed},
                                                     {"moveDamping", &C::moveDamping},
                                                     {"minV", &C::minV},
                                                     {"maxV", &C::maxV},
                                                     {"minH", &C::minH},
                                                     {"maxH", &C::maxH},
                                                     {"minFov", &C::minFov},
                                                     {"maxFov", &C::maxFov},
                                                     {"fovSensitivity", &C::fovSensitivity},
                                                     {"fovDamping", &C::fovDamping},
                                                     {"m_rotH", &C::m_rotH},
                                                     {"m_rotV", &C::m_rotV},
                                                     {"m_Pos", &C::m_Pos},
                                                     {"m_fov", &C::m_fov},
                                                     {"m_savedFov", &C::m_savedFov}},
                                                    &Component::Fields());
    return t;
}

// x, y and dist are the running orbit. Start overwrites x and y from the transform but leaves dist
// as it was set.
const engine::FieldTable& CamMouseOrbit::Fields() const {
    using C = CamMouseOrbit;
    static const auto t = engine::FieldTable::Of<C>({{"target", &C::target},
                                                     {"distance", &C::distance},
                                                     {"xSpeed", &C::xSpeed},
                                                     {"ySpeed", &C::ySpeed},
                                                     {"distSpeed", &C::distSpeed},
                                                     {"yMinLimit", &C::yMinLimit},
                                                     {"yMaxLimit", &C::yMaxLimit},
                                                     {"distMinLimit", &C::distMinLimit},
                                                     {"distMaxLimit", &C::distMaxLimit},
                                                     {"orbitDamping", &C::orbitDamping},
                                                     {"distDamping", &C::distDamping},
                                                     {"keyForEnable", &C::keyForEnable},
                                                     {"enableKeyCode", &C::enableKeyCode},
                                                     {"enableKeyCodeAlt", &C::enableKeyCodeAlt},
                                                     {"x", &C::x},
                                                     {"y", &C::y},
                                                     {"dist", &C::dist}},
                                                    &Component::Fields());
    return t;
}

const engine::FieldTable& CamSmoothLookAt::Fields() const {
    using C = CamSmoothLookAt;
    static const auto t = engine::FieldTable::Of<C>({{"target", &C::target},
                                                     {"damping", &C::damping},
                                                     {"minFov", &C::minFov},
                                                     {"maxFov", &C::maxFov},
                                                     {"fovSensitivity", &C::fovSensitivity},
                                                     {"fovDamping", &C::fovDamping},
                                                     {"moveSpeed", &C::moveSpeed},
                                                     {"moveDamping", &C::moveDamping},
                                                     {"m_Pos", &C::m_Pos},
                                                     {"m_fov", &C::m_fov},
                                                     {"m_savedFov", &C::m_savedFov}},
                                                    &Component::Fields());
    return t;
}

const engine::FieldTable& CamSmoothLookAtFromPos::Fields() const {
    using C = CamSmoothLookAtFromPos;
    static const auto t = engine::FieldTable::Of<C>({{"pos", &C::pos},
                                                     {"target", &C::target},
                                                     {"damping", &C::damping},
                                                     {"positionZ", &C::positionZ},
                                                     {"positionY", &C::positionY}},
                                                    &Component::Fields());
    return t;
}

const engine::FieldTable& FieldOfViewController::Fields() const {
    using C = FieldOfViewController;
    static const auto t =
        engine::FieldTable::Of<C>({{"target", &C::target},
                                   {"fieldOfView", &C::fieldOfView},
                                   {"mode", &C::mode, {"Free", "AdjustToTarget", "AdjustSizeToTargetDistance"}},
                                   {"targetSize", &C::targetSize},
                                   {"targetSizeOffset", &C::targetSizeOffset},
                                   {"damped", &C::damped},
                                   {"damping", &C::damping},
                                   {"clampedFov", &C::clampedFov},
                                   {"minFov", &C::minFov},
                                   {"maxFov", &C::maxFov},
                                   {"clampedSize", &C::clampedSize},
                                   {"minSize", &C::minSize},
                                   {"maxSize", &C::maxSize},
                                   {"m_currentFov", &C::m_currentFov},
                                   {"m_firstRun", &C::m_firstRun}},
                                  &Component::Fields());
    return t;
}

const engine::OperationTable& FieldOfViewController::Operations() const {
    static const auto t = engine::OperationTable::Of<FieldOfViewController>(
        {{"ResetFieldOfView", &FieldOfViewController::ResetFieldOfView}}, &Component::Operations());
    return t;
}

const engine::FieldTable& FieldOfViewInput::Fields() const {
    using C = FieldOfViewInput;
    static const auto t =
        engine::FieldTable::Of<C>({{"source", &C::source, {"StandardInput", "Messages"}},
                                   {"axisName", &C::axisName},
                                   {"parameter", &C::parameter, {"Angle", "Size", "SizeProportional"}},
                                   {"angleSensitivity", &C::angleSensitivity},
                                   {"sizeSensitivity", &C::sizeSensitivity},
                                   {"angleDefault", &C::angleDefault},
                                   {"sizeDefault", &C::sizeDefault}},
                                  &Component::Fields());
    return t;
}

const engine::OperationTable& FieldOfViewInput::Operations() const {
    static const auto t =
        engine::OperationTable::Of<FieldOfViewInput>({{"Move", &FieldOfViewInput::Move},
                                                      {"ResetDefaults", &FieldOfViewInput::ResetDefaults},
                                                      {"ProcessStandardInput", &FieldOfViewInput::ProcessStandardInput},
                                                      {"OnScroll", &FieldOfViewInput::OnScroll}},
                                                     &Component::Operations());
    return t;
}

// The strings are the names the components are registered under. They do not follow the class
// names by themselves, so a renamed class can keep its string. FreeCameraSwitch is registered here
// as well, next to the CamFreeView it switches on.
void RegisterViewCameras(engine::ComponentRegistry& r) {
    r.Register<CamFixTo>("CamFixTo")
        .Register<CamFreeView>("CamFreeView")
        .Register<CamMouseOrbit>("CamMouseOrbit")
        .Register<CamSmoothLookAt>("CamSmoothLookAt")
        .Register<CamSmoothLookAtFromPos>("CamSmoothLookAtFromPos")
        .Register<FieldOfViewController>("FieldOfViewController")
        .Register<FieldOfViewInput>("FieldOfViewInput")
        .Register<FreeCameraSwitch>("FreeCameraSwitch");
}

}  // namespace game
