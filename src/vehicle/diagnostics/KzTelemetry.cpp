#include "vehicle/diagnostics/KzTelemetry.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/OverlaySpace.h"
#include "vehicle/components/KzWheelCollider.h"
#include "vehicle/diagnostics/ColorTable.h"
#include "vehicle/diagnostics/StepPauseKeys.h"
#include "vehicle/sim/CommonTools.h"
#include "vehicle/sim/KzComponent.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vehicle {

using engine::Color;
using engine::Vector3;
using Palette = ColorTable::Entry;

namespace {

// Storage reserved when enabled: a four-wheel table is about 1.5 kB.
constexpr std::size_t kTextReserve = 4096;
constexpr std::size_t kBigReserve = 128;
// Overlay layout (pixels): inner padding, top of the table under the title bar, gap to the large line.
constexpr float kPadding = 10.0f;
constexpr float kTableTop = 30.0f;
constexpr float kBigGap = 8.0f;
// Height of the box's title bar (drawn by the canvas at a fixed size).
constexpr float kTitleBar = 22.0f;
// The table's name among the overlays' boxes (engine::OverlaySpace).
constexpr std::string_view kOverlayName = "Telemetry";
// The smallest text size the table shrinks to where the screen leaves no room beside the HUD.
constexpr float kMinTextSize = 10.0f;

/// A number that rounds to zero at `decimals` printed as 0, not "-0".
float Z(float v, int decimals) {
    const float half = decimals == 0 ? 0.5f : decimals == 1 ? 0.05f : 0.005f;
    return std::fabs(v) < half ? 0.0f : v;
}

/// A vector with its direction kept and the length ln(|v| + 1).
Vector3 Lin2Log(const Vector3& v) {
    const float m = v.magnitude();
    return m > 1e-12f ? v * (std::log(m + 1.0f) / m) : Vector3::zero();
}

}  // namespace

// The trace: five seconds of physics steps at 50 a second, one texel column each.
constexpr std::size_t kTraceSteps = 250;
constexpr int kTraceHeight = 40;

KzTelemetry::KzTelemetry() : m_rpmTrace(kTraceSteps), m_speedTrace(kTraceSteps) {
    style.size = 15.0f;
    bigStyle.size = 28.0f;
    bigStyle.color = ColorTable::Get(Palette::Amber);
}

KzTelemetry::~KzTelemetry() { ReleaseOverlay(); }

void KzTelemetry::OnEnable() {
    m_vehicle = gameObject().GetComponent<KzVehicleBase>();
    m_rb = gameObject().GetComponent<engine::Rigidbody>();
    m_frameNum = 0;
    if (m_vehicle == nullptr) {
        engine::Debug::LogError("KzTelemetry requires a KzVehicleBase-derived component such as KzVehicleController");
        SetEnabled(false);
        return;
    }
    m_text.reserve(kTextReserve);
    m_bigText.reserve(kBigReserve);
    if (!m_trace) m_trace = std::make_unique<PixelCanvas>(static_cast<int>(kTraceSteps), kTraceHeight);
    m_rpmTrace.Clear();
    m_speedTrace.Clear();
    StepPauseKeys::Install();
}

void KzTelemetry::FixedUpdate() {
    if (m_vehicle == nullptr) return;
    if (showData) DoTelemetry();
    const bool pauseHere =
        pauseOnEachFrame || (pauseAtFramesEnabled &&
                             std::find(pauseAtFrames.begin(), pauseAtFrames.end(), m_frameNum) != pauseAtFrames.end());
    if (pauseHere && engine::Application::isWindowed()) {
        engine::Application::PauseSteps();
        StepPauseKeys::NotePausedAt(m_frameNum);
    }
    if (gizmosAtPhysicPositions && showData && showGizmos) DrawCenterOfMass();
    ++m_frameNum;
}

void KzTelemetry::LateUpdate() {
    if (enableHotKey && engine::Input::GetKeyDown(hotKey)) {
        showData = !showData;
        // The table fills at the next physics step; until then it shows the state of now.
        if (showData && m_vehicle != nullptr) DoTelemetry();
    }
    if (!showData || !showGizmos || m_vehicle == nullptr) return;
    DoGizmos();
    if (!gizmosAtPhysicPositions) DrawCenterOfMass();
}

std::string KzTelemetry::GetGearStr(int32_t gear) {
    if (gear > 0) return std::to_string(gear);
    if (gear == 0) return "N";
    if (gear == -1) return "R";
    return "R" + std::to_string(-gear);
}

const char* KzTelemetry::GetGearModeStr(int32_t gearMode) {
    switch (gearMode) {
        case 0: return "[M]P R N D L ";
        case 1: return " M[P]R N D L ";
        case 2: return " M P[R]N D L ";
        case 3: return " M P R[N]D L ";
        case 4: return " M P R N[D]L ";
        case 5: return " M P R N D[L]";
        default: return " M P R N D L ";
    }
}

void KzTelemetry::GetWheelTelemetryStr(const KzVehicleBase::WheelState& ws, std::string& out) const {
    auto to = std::back_inserter(out);
    const std::string_view name = ws.wheelCol != nullptr ? std::string_view(ws.wheelCol->gameObject().name()) : "?";
    const float spin = ws.angularVelocity * KzComponent::WToRpm;
    const float susp = contactDepthAsSuspension ? ws.contactDepth : ws.suspensionCompression;
    if (ws.grounded) {
        const float radius = ws.wheelCol != nullptr ? ws.wheelCol->radius : 0.0f;
        fmt::format_to(to,
                       "{:<12}{:>4.0f} |{:>5.1f} |{:>5.2f} |{:>6.0f} | Td:{:>6.0f} Tb:{:>6.0f} Tr:{:>6.0f} | "
                       "Fx:{:>6.0f} Fy:{:>6.0f} | Sx:{:>5.2f} Sy:{:>5.2f}\n",
                       name, Z(spin, 0), Z(ws.steerAngle, 1), Z(susp, 2), Z(ws.downForce, 0), Z(ws.driveTorque, 0),
                       Z(ws.brakeTorque, 0), Z(ws.reactionTorque, 0), Z(ws.tireForce.x, 0), Z(ws.tireForce.y, 0),
                       Z(ws.localWheelVelocity.x, 2), Z(ws.angularVelocity * radius - ws.localWheelVelocity.y, 2));
    } else {
        // In the air: no load, force or slip; the columns stay blank so the table keeps its shape.
        fmt::format_to(to,
                       "{:<12}{:>4.0f} |{:>5.1f} |{:>5.2f} |{:>6} | Td:{:>6.0f} Tb:{:>6.0f} Tr:{:>6.0f} |    {:>6}    "
                       "{:>6} |    {:>5}    {:>5}\n",
                       name, Z(spin, 0), Z(ws.steerAngle, 1), Z(susp, 2), "", Z(ws.driveTorque, 0),
                       Z(ws.brakeTorque, 0), Z(ws.reactionTorque, 0), "", "", "", "");
    }
}

void KzTelemetry::DoTelemetry() {
    if (m_vehicle == nullptr) return;
    m_text.clear();
    auto to = std::back_inserter(m_text);
    fmt::format_to(to,
                   "{:>8}    Spin |Steer | Susp | Load  |  Torque (drive/brake/react)   |  Force (lat/long)   |  Slip "
                   "(lat/long)\n             rpm |   °  |   {}  |   N   |    Nm                         |    N        "
                   "        |   m/s\n",
                   m_frameNum, contactDepthAsSuspension ? "m" : "%");
    m_lines = 2;

    float load = 0.0f;
    for (const KzVehicleBase::WheelState& ws : m_vehicle->wheelsState()) {
        GetWheelTelemetryStr(ws, m_text);
        ++m_lines;
        load += ws.downForce;
    }
    const float gravityY = engine::Physics::gravity().y;
    const float mass = engine::Mathf::Approximately(gravityY, 0.0f) ? load / 9.81f : -load / gravityY;
    fmt::format_to(to, "                       \u2211 {:>6.0f} ({:.0f} Kg)\n", load, mass);
    ++m_lines;

    const engine::Transform& t = transform();
    const Vector3 velocity = m_rb != nullptr ? m_rb->velocity() : Vector3::zero();
    const float vf = Vector3::Dot(velocity, t.forward());
    const float vs = Vector3::Dot(velocity, t.right());
    const float dt = engine::Time::fixedDeltaTime();
    const float af = dt > 0.0f ? (vf - m_lastSpeedForward) / dt : 0.0f;
    const float as = dt > 0.0f ? (vs - m_lastSpeedSideways) / dt : 0.0f;
    m_lastSpeedForward = vf;
    m_lastSpeedSideways = vs;
    const float yawRate = m_rb != nullptr ? m_rb->angularVelocity().y : 0.0f;
    fmt::format_to(to,
                   "\nSpeed (long/lat/abs)   {:>6.2f} {:>6.2f} {:>6.2f}  m/s    {:>5.1f} km/h {:>5.1f} mph\n"
                   "Acceleration            {:>5.2f}  {:>5.2f}  m/s\u00b2\nAngular velocity Y      {:>5.2f}  rads/s\n",
                   Z(vf, 2), Z(vs, 2), Z(velocity.magnitude(), 2), Z(vf * 3.6f, 1), Z(vf * 2.237f, 1), Z(af, 2),
                   Z(as, 2), Z(yawRate, 2));
    m_lines += 4;

    const KzDataBus& bus = m_vehicle->data;
    auto state = [&bus](int32_t slot) { return bus.Get(KzDChannel::Vehicle, slot); };
    const float engineLoad = static_cast<float>(state(KzDVehicle::EngineLoad)) / 1000.0f;
    const char* status =
        bus.Get(KzDChannel::StdInput, KzDStdInput::Key) < 0 ? "[--OFF--] - Move key to Drive position (K)"
        : state(KzDVehicle::EngineStalled) != 0 ? "[STALLED] - Press clutch (hold Shift) and use ignition key (hold K)"
                                                : "[--ok---]";
    m_text += "\nEngine (load/torque)   ";
    if (engineLoad < 0.0f)
        m_text += "  n/a ";
    else
        fmt::format_to(to, "{:>5.1f}%", engineLoad * 100.0f);
    fmt::format_to(to, " {:>6.1f} Nm   {}\n", static_cast<float>(state(KzDVehicle::EngineTorque)) / 1000.0f, status);

    const float lock = static_cast<float>(state(KzDVehicle::ClutchLock)) / 1000.0f;
    m_text += "Clutch (lock/torque)   ";
    if (lock < 0.0f)
        m_text += "  n/a ";
    else
        fmt::format_to(to, "{:>5.1f}%", lock * 100.0f);
    fmt::format_to(to, " {:>6.1f} Nm\n", static_cast<float>(state(KzDVehicle::ClutchTorque)) / 1000.0f);
    m_lines += 2;

    m_bigText.clear();
    const int32_t gear = state(KzDVehicle::GearboxGear);
    // The gear text is at most "R" and a number: format it in place rather than through a string.
    char gearText[16];
    if (gear > 0)
        *fmt::format_to_n(gearText, sizeof gearText - 1, "{}", gear).out = '\0';
    else if (gear == 0 || gear == -1)
        *fmt::format_to_n(gearText, sizeof gearText - 1, "{}", gear == 0 ? "N" : "R").out = '\0';
    else
        *fmt::format_to_n(gearText, sizeof gearText - 1, "R{}", -static_cast<int64_t>(gear)).out = '\0';
    const float rpm = static_cast<float>(state(KzDVehicle::EngineRpm)) / 1000.0f;
    fmt::format_to(std::back_inserter(m_bigText), "{:>6.0f} rpm  {}  {}", rpm, gearText,
                   GetGearModeStr(state(KzDVehicle::GearboxMode)));
    m_rpmTrace.Push(rpm);
    m_speedTrace.Push(std::fabs(vf) * 3.6f);
}

void KzTelemetry::DrawTrace() {
    if (!m_trace) return;
    // Scales that hold the trace: rpm to the next 1000 above its peak, speed to the next 20 km/h.
    auto peak = [](const CircularBuffer<float>& b, float step, float least) {
        float top = least;
        for (std::size_t i = 0; i < b.size(); ++i) top = std::max(top, b[i]);
        return std::ceil(top / step) * step;
    };
    PixelCanvas& pc = *m_trace;
    pc.Clear(Color(0.03f, 0.035f, 0.045f, 1.0f));
    const Color grid(1.0f, 1.0f, 1.0f, 0.12f);
    for (int y = 0; y < pc.height(); y += pc.height() / 4) pc.Line(0, y, pc.width() - 1, y, grid);
    pc.Graph(m_speedTrace, 0.0f, peak(m_speedTrace, 20.0f, 20.0f), ColorTable::Get(Palette::Cyan));
    pc.Graph(m_rpmTrace, 0.0f, peak(m_rpmTrace, 1000.0f, 1000.0f), ColorTable::Get(Palette::Amber));
    pc.Apply();
}

void KzTelemetry::DoGizmos() {
    for (const KzVehicleBase::WheelState& ws : m_vehicle->wheelsState())
        if (ws.grounded) DoWheelGizmos(ws);
}

void KzTelemetry::DoWheelGizmos(const KzVehicleBase::WheelState& ws) {
    DrawCanvas* canvas = DrawCanvas::Current();
    if (canvas == nullptr) return;
    engine::WheelHit hit = ws.hit;
    if (!gizmosAtPhysicPositions && ws.wheelCol != nullptr) ws.wheelCol->GetContactPoint(hit);
    const Vector3 p = hit.point;
    if (showContactPoints)
        canvas->CrossMark(p, hit.forwardDir, hit.normal, hit.sidewaysDir, ColorTable::Get(Palette::Amber), 0.1f);
    if (showLocalFrame) {
        canvas->Line(p, p + hit.normal * 0.5f, ColorTable::Get(Palette::Green));
        canvas->Line(p, p + hit.forwardDir * 0.5f, ColorTable::Get(Palette::Blue));
        canvas->Line(p, p + hit.sidewaysDir * 0.5f, ColorTable::Get(Palette::Red));
    }
    if (showTireForces) {
        const Vector3 f = hit.forwardDir * ws.tireForce.y + hit.sidewaysDir * ws.tireForce.x;
        const Vector3 v = useLogScale ? Lin2Log(f) * 0.1f : f * 0.001f;
        canvas->Line(p, p + v, ColorTable::Get(Palette::AccentGreen));
    }
    if (showTireSlip) {
        const float radius = ws.wheelCol != nullptr ? ws.wheelCol->radius : 0.0f;
        const Vector3 s = hit.forwardDir * (ws.localWheelVelocity.y - ws.angularVelocity * radius) +
                          hit.sidewaysDir * ws.localWheelVelocity.x;
        const Vector3 v = useLogScale ? Lin2Log(s) : s * 0.1f;
        canvas->Line(p, p + v, ColorTable::Get(Palette::Cyan));
    }
}

void KzTelemetry::DrawCenterOfMass() {
    DrawCanvas* canvas = DrawCanvas::Current();
    if (canvas == nullptr || m_rb == nullptr) return;
    const engine::Transform& t = transform();
    const Vector3 com = gizmosAtPhysicPositions ? m_rb->worldCenterOfMass() : t.TransformPoint(m_rb->centerOfMass());
    canvas->CrossMark(com, t.forward(), t.up(), t.right(), ColorTable::Get(Palette::White), 0.1f);
}

engine::Vector2 KzTelemetry::OverlaySize(float scale) const {
    return BoxSize(DrawCanvas::MeasureText(m_text, style), DrawCanvas::MeasureText(m_bigText, bigStyle), scale);
}

engine::Vector2 KzTelemetry::BoxSize(engine::Vector2 fullTable, engine::Vector2 fullBig, float scale) const {
    // The box fits the table at its style's size (wider than a fixed 690 px box once the text is
    // large enough to read), with the large line under it. Text widths and heights follow the font
    // size, so the measures at full size are scaled.
    const engine::Vector2 table = fullTable * scale;
    const engine::Vector2 big = fullBig * scale;
    const float pad = kPadding * scale;
    const float width = std::max({690.0f * scale, table.x + 2.0f * pad, big.x + 2.0f * pad});
    const float height = TableTop(scale) + table.y + kBigGap * scale + DrawCanvas::LineHeight(bigStyle) * scale + pad;
    return {std::ceil(width), std::ceil(height)};
}

float KzTelemetry::TableTop(float scale) { return kTitleBar + (kTableTop - kTitleBar) * scale; }

void KzTelemetry::PlaceOverlay() {
    // The largest text size, down to kMinTextSize, at which the box fits beside the game's UI (and
    // other overlays); where nothing fits, the smallest size where the box covers the least.
    // The texts are measured once, at full size; the last size tried keeps its place.
    const engine::Vector2 table = DrawCanvas::MeasureText(m_text, style);
    const engine::Vector2 big = DrawCanvas::MeasureText(m_bigText, bigStyle);
    m_tableHeight = table.y;
    const float full = style.size;
    for (float size = full;; size -= 1.0f) {
        m_scale = size / full;
        const bool fits = engine::OverlaySpace::Find(BoxSize(table, big, m_scale), m_box, kOverlayName) == 0;
        if (fits || size - 1.0f < kMinTextSize) return;
    }
}

engine::Rect KzTelemetry::OverlayRect() const { return m_box; }

void KzTelemetry::ReleaseOverlay() {
    if (!m_holdsOverlay) return;
    engine::OverlaySpace::Release(kOverlayName);
    m_holdsOverlay = false;
}

void KzTelemetry::OnDisable() { ReleaseOverlay(); }

void KzTelemetry::OnGUI() {
    DrawCanvas* canvas = showData ? DrawCanvas::Current() : nullptr;
    // With several cars showing (a line-up), the first one's table is drawn: one box on another
    // would be unreadable. Their lines and cones all show.
    if (canvas == nullptr || canvas->HasBox("Telemetry")) {
        ReleaseOverlay();
        return;
    }
    PlaceOverlay();
    // Other overlays (the --dev frame-time window) keep clear of the table.
    engine::OverlaySpace::Hold(kOverlayName, m_box);
    m_holdsOverlay = true;
    const engine::Rect box = m_box;
    const float scale = m_scale;
    canvas->AddBox(box, "Telemetry", ColorTable::Get(Palette::PanelBack), ColorTable::Get(Palette::PanelBorder));
    // On the opaque box the texts need no shadow (it would blur small text).
    TextStyle tableStyle = style, big = bigStyle;
    tableStyle.size *= scale;
    tableStyle.shadow = false;
    big.size *= scale;
    big.shadow = false;
    const float pad = kPadding * scale;
    canvas->Text({box.x + pad, box.y + TableTop(scale)}, m_text, tableStyle, box);
    const float bigTop = box.y + TableTop(scale) + m_tableHeight * scale + kBigGap * scale;
    canvas->Text({box.x + pad, bigTop}, m_bigText, big, box);
    // The trace at the right end of the large line's row.
    if (m_trace) {
        DrawTrace();
        const float w = static_cast<float>(m_trace->width()) * scale;
        const float h = static_cast<float>(m_trace->height()) * scale;
        const engine::Rect r{box.x + box.width - pad - w, bigTop + (DrawCanvas::LineHeight(big) - h) * 0.5f, w, h};
        canvas->Image(m_trace->texture().get(), r);
        TextStyle legend = style;
        legend.size = 13.0f * scale;
        legend.shadow = false;
        legend.color = ColorTable::Get(Palette::Amber);
        canvas->Text({r.x - 44.0f * scale, r.y}, "rpm", legend);
        legend.color = ColorTable::Get(Palette::Cyan);
        canvas->Text({r.x - 44.0f * scale, r.y + h - DrawCanvas::LineHeight(legend)}, "km/h", legend);
    }
}

}  // namespace vehicle
