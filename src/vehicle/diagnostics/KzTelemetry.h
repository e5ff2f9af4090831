#pragma once
// KzTelemetry: a tuner's read-out of a car, attached next to its vehicle component.
//
// With its hot key (B) it shows a table over the game view: one line per wheel (spin, steering,
// suspension, load, drive/brake/reaction torque, tyre force, slip), the total load and the mass
// it implies, the car's speed and acceleration, the engine and clutch state from the data bus,
// and a large line with engine speed, gear and selector position. While the table is shown it
// also draws debug lines at each wheel contact (contact point, contact frame, tyre force, slip)
// and a mark at the centre of mass. It can pause the game's step after every physics step or at
// chosen physics frames (window runs; F6 continues, F7 runs one more frame). Nothing else reads
// its results.
//
// Beside the large line a trace shows the last five seconds of engine speed (amber) and road speed
// (cyan). The texts and the trace are built once per physics step into storage reserved when the
// component is enabled, so a step does not allocate.

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"
#include "vehicle/components/KzVehicleBase.h"
#include "vehicle/diagnostics/CircularBuffer.h"
#include "vehicle/diagnostics/DrawCanvas.h"
#include "vehicle/diagnostics/PixelCanvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Rigidbody;
}

namespace vehicle {

class KzTelemetry : public engine::Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const engine::FieldTable& Fields() const override;

    bool showData = false;                  ///< The text table is on
    bool showGizmos = true;                 ///< Debug lines are drawn (while the table is on)
    bool showLocalFrame = true;             ///< Draw the contact frame of each grounded wheel
    bool showContactPoints = true;          ///< Mark each contact point
    bool showTireForces = true;             ///< Draw the tyre force vector
    bool showTireSlip = true;               ///< Draw the slip velocity vector
    bool contactDepthAsSuspension = false;  ///< Suspension column shows the contact depth (m), not the compression
    bool useLogScale = true;                ///< Force and slip vectors with logarithmic length
    bool gizmosAtPhysicPositions = false;   ///< Lines at the physics step's positions, not the rendered ones
    bool enableHotKey = true;               ///< The hot key toggles the table
    engine::KeyCode hotKey = engine::KeyCode::B;  ///< Toggle key
    TextStyle style;                              ///< Style of the table
    TextStyle bigStyle{28.0f};                    ///< Style of the large line
    bool pauseOnEachFrame = false;                ///< Pause the game's step after every physics step
    bool pauseAtFramesEnabled = false;            ///< Pause at the physics frames listed in pauseAtFrames
    std::vector<int32_t> pauseAtFrames;           ///< Frame numbers (since enabled) to pause at

    KzTelemetry();
    ~KzTelemetry() override;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnGUI() override;

    /// Builds the table and the large line from the vehicle's state (each physics step while shown).
    void DoTelemetry();
    /// Draws the debug lines of every grounded wheel and the centre-of-mass mark.
    void DoGizmos();

    static std::string GetGearStr(int32_t gear);
    static const char* GetGearModeStr(int32_t gearMode);
    /// One wheel's line of the table (appended to out).
    void GetWheelTelemetryStr(const KzVehicleBase::WheelState& wheel, std::string& out) const;

    const std::string& text() const { return m_text; }
    const std::string& bigText() const { return m_bigText; }
    int32_t lines() const { return m_lines; }
    int32_t frameNum() const { return m_frameNum; }
    KzVehicleBase* vehicle() const { return m_vehicle; }

    /// Where the table's box went at its last drawing and how big it is (pixels, top-left origin):
    /// the first place, top to bottom and left to right, where it covers none of the game's UI
    /// (engine::OverlaySpace), with its text shrunk as far as 10 px where the box would not fit.
    engine::Rect OverlayRect() const;
    /// The size of the text in the last drawing, as a share of `style.size` (1: full size).
    float overlayScale() const { return m_scale; }
    /// Size of the box (pixels) for the current texts with the text at `scale` of its style's size.
    engine::Vector2 OverlaySize(float scale) const;
    /// Chooses the box's place and text size for this frame (OnGUI does; public for tests).
    void PlaceOverlay();
    /// Engine speed (rpm) and road speed (km/h) of the last physics steps, oldest first.
    const CircularBuffer<float>& rpmTrace() const { return m_rpmTrace; }
    const CircularBuffer<float>& speedTrace() const { return m_speedTrace; }
    /// Draws the trace into its picture (done in OnGUI; public for tests).
    void DrawTrace();
    const PixelCanvas* trace() const { return m_trace.get(); }

private:
    void DoWheelGizmos(const KzVehicleBase::WheelState& wheel);
    static float TableTop(float scale);
    /// OverlaySize from the table's and the large line's sizes at full text size.
    engine::Vector2 BoxSize(engine::Vector2 table, engine::Vector2 big, float scale) const;
    void ReleaseOverlay();
    void DrawCenterOfMass();

    KzVehicleBase* m_vehicle = nullptr;
    engine::Rigidbody* m_rb = nullptr;
    std::string m_text;
    std::string m_bigText;
    int32_t m_lines = 0;
    int32_t m_frameNum = 0;
    engine::Rect m_box{8.0f, 8.0f, 0.0f, 0.0f};
    float m_scale = 1.0f;
    float m_tableHeight = 0.0f;   ///< Of the table at full text size, as PlaceOverlay measured it
    bool m_holdsOverlay = false;  ///< This table's box is held in engine::OverlaySpace
    float m_lastSpeedForward = 0.0f;
    float m_lastSpeedSideways = 0.0f;
    CircularBuffer<float> m_rpmTrace;
    CircularBuffer<float> m_speedTrace;
    std::unique_ptr<PixelCanvas> m_trace;
};

}  // namespace vehicle
