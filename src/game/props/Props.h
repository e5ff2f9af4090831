#pragma once
// Small scene props: OrvoPath moves an object along a smooth spline through way points;
// MovableObject slides an object back and forth along one direction; ApplicationQuit quits on the
// Escape (back) key; SetActive switches seven objects on at set-up; TextEqualizer gives a group of
// labels one common font size.

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

#include <array>
#include <vector>

namespace engine {
class ComponentRegistry;
class GameObject;
class Rigidbody;
class Text;
class Transform;
}  // namespace engine

namespace game {

struct WayPoint {
    engine::Vector3 position{};
    engine::Vector3 inTangent{}, outTangent{};
    float distanceToNext = 0;  ///< Length of the curve to the next point (m)
};

class OrvoPath : public engine::Component {
public:
    enum class TangentsMode { Cardinal = 0, TCB = 1 };
    enum class PositionMode { Segment = 0, Distance = 1 };
    enum class PathWrapMode { Clamp = 0, Repeat = 1, PingPong = 2 };

    TangentsMode mode = TangentsMode::Cardinal;
    float a = 0.5f;             ///< Cardinal tangent factor (0.5: Catmull–Rom)
    float t = 0, c = 0, b = 0;  ///< TCB tension, continuity, bias
    bool closed = false;        ///< Loops back to the first point (more than 2 points)
    PositionMode positionMode = PositionMode::Segment;
    PathWrapMode wrapMode = PathWrapMode::Clamp;
    std::vector<WayPoint> WayPoints;
    int sceneResolution = 20;  ///< Samples per segment for the length
    bool sceneShowCaptions = true, sceneShowProjection = true, sceneShowDistances = true,
         sceneShowAbsoluteDistances = false, sceneShowHeights = false, sceneShowTangents = true,
         sceneTangentProjection = true;
    float sceneTangentScale = 0.2f;
    engine::Transform* Target = nullptr;  ///< What the path moves (its own object when unset)
    float position = 0;
    bool autoPlay = false;
    float autoPlaySpeed = 0.2f;
    bool autoPlaySetOrientation = true;
    float m_pathLength = 0;

    void CalculateTangents();
    engine::Vector3 GetPosition(float d) const;
    engine::Vector3 GetTangent(float d) const;
    float DistanceToPosition(float l) const;
    static float ClampPosition(float d, float l, PathWrapMode w);
    void SetPosition(float d);
    void SetOrientation(float d, float offset);
    void InsertNode(int pos);
    void RemoveNode(int node);
    void MoveNodeUp(int node);
    void MoveNodeDown(int node);
    void MoveAllPoints(const engine::Vector3& delta);
    engine::Vector3 GetMedianPoint() const;

    /// The way point positions (what scene files write).
    std::vector<engine::Vector3> Points() const;
    void SetPoints(const std::vector<engine::Vector3>& points);

    void OnEnable() override;
    void Update() override;
    const engine::FieldTable& Fields() const override;
    const engine::OperationTable& Operations() const override;

private:
    bool Loops() const { return closed && WayPoints.size() > 2; }
    engine::Vector3 SegmentPoint(std::size_t i, float s) const;
    engine::Transform& Moved();
};

class MovableObject : public engine::Component {
public:
    enum class AutoMovement { None = 0, Sine = 1, Triangle = 2 };
    float position = 0;
    float max = 0.25f, min = -0.25f;
    engine::Vector3 direction = engine::Vector3::up();
    float rate = 0.2f;  ///< Offset change per second by key
    AutoMovement autoMode = AutoMovement::None;
    float autoAmplitude = 0.2f;
    float autoFrequency = 1;  ///< Cycles per second
    engine::KeyCode keyIncrement = engine::KeyCode::KeypadPlus, keyDecrement = engine::KeyCode::KeypadMinus;
    engine::Rigidbody* m_rb = nullptr;
    engine::Vector3 m_basePos{};

    /// One physics step of `dt` at fixed time `time` (what FixedUpdate does).
    void Step(float dt, float time);

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    const engine::FieldTable& Fields() const override;
};

class ApplicationQuit : public engine::Component {
public:
    bool desktop = true, mobile = true;
    void Update() override;
    const engine::FieldTable& Fields() const override;
};

class SetActive : public engine::Component {
public:
    engine::GameObject *_1 = nullptr, *_2 = nullptr, *_3 = nullptr, *_4 = nullptr, *_5 = nullptr, *_6 = nullptr,
                       *_7 = nullptr;
    void Awake() override;
    const engine::FieldTable& Fields() const override;
};

class TextEqualizer : public engine::Component {
public:
    std::vector<engine::Text*> texts;
    int size = 250;
    void Start() override;
    const engine::FieldTable& Fields() const override;
};

void RegisterPropComponents(engine::ComponentRegistry& r);

}  // namespace game
