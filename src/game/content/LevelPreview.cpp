/*
 * Builds a scene that shows one level without playing it: a camera and two lights, then the
 * level's templates and dressing, then a component that flies the camera along the level's
 * LevelRoad. The scene callback picks the level number, BuildLevelPreview assembles the scene in
 * that order, and PreviewFlight::LateUpdate then moves the camera. The flight needs the road
 * pointer from the loaded level, so it is attached last.
 */
#include "game/content/LevelPreview.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/content/LevelContent.h"
#include "game/content/LevelRoad.h"
#include "game/content/Scenery.h"

#include <charconv>

namespace game {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// The camera hangs behind one point of the road and looks at another further on. Without a road,
// or with one of zero length, it stays where it is.
void PreviewFlight::LateUpdate() {
    if (!road || road->length() <= 0.0f) return;
    // A negative distance means not started yet; setting the distance field below zero restarts
    // the flight at startDistance.
    if (m_distance < 0.0f) m_distance = startDistance;
    // A fixed step per frame (60 frames a second), so a screenshot of frame N shows the same
    // place however slowly the frames are drawn.
    m_distance += speed / 60.0f;
    // With the finish at 500 m the flight runs on to 510 m, then wraps to 0, the road's first
    // point, not to startDistance.
    const float span = road->finishDistance() + 10.0f;
    if (m_distance > span) m_distance = 0.0f;
    const LevelRoad::Point at = road->PointAt(m_distance);
    const LevelRoad::Point ahead = road->PointAt(m_distance + lookAhead);
    const Vector3 eye = at.position - at.forward * behind + Vector3{0, height, 0};
    engine::Transform& t = gameObject().transform();
    t.SetPosition(eye);
    t.LookAt(ahead.position + Vector3{0, 1.0f, 0});
}

const engine::FieldTable& PreviewFlight::Fields() const {
    using C = PreviewFlight;
    static const auto t = engine::FieldTable::Of<C>({{"speed", &C::speed},
                                                     {"behind", &C::behind},
                                                     {"height", &C::height},
                                                     {"lookAhead", &C::lookAhead},
                                                     {"startDistance", &C::startDistance},
                                                     {"distance", &C::m_distance}},
                                                    &Component::Fields());
    return t;
}

void BuildLevelPreview(int n) {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    auto* cam = camera->AddComponent<engine::Camera>();
    cam->fieldOfView = 58.0f;
    cam->farClipPlane = 900.0f;
    cam->nearClipPlane = 0.3f;

    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().SetRotation(Quaternion::Euler(40.0f, 130.0f, 0.0f));
    sun->AddComponent<engine::Light>()->intensity = 1.1f;
    GameObject* fill = GameObject::Create("Fill Light");
    fill->transform().SetRotation(Quaternion::Euler(30.0f, -50.0f, 0.0f));
    auto* fillLight = fill->AddComponent<engine::Light>();
    fillLight->intensity = 0.3f;
    fillLight->color = {0.6f, 0.7f, 0.9f};
    fillLight->shadows = false;

    const std::string id = std::to_string(n);
    GameObject* level = engine::Instantiate(engine::Resources::Load<engine::Template>("Levels/Level" + id),
                                            Vector3::zero(), Quaternion::identity());
    if (!level) {
        // The camera and lights made above stay in the scene when the level fails to load, but no
        // flight is attached.
        engine::Debug::LogError("LevelPreview: level {} does not load", n);
        return;
    }
    if (n <= kMainSeriesLevels)
        for (const std::string& t :
             {"L_Objects/Level" + id + "Objects", "Ins/Level" + id + "Ex", "Ins2/Level" + id + "Ek"})
            engine::Instantiate(engine::Resources::Load<engine::Template>(t), Vector3::zero(), Quaternion::identity());

    const LevelDressing dressing = DressingOfLevel(n);
    if (dressing.desertLights) {
        // Dims at most the first two lights in the list. This runs before the environment
        // templates are instantiated, so lights they bring are not counted.
        int k = 0;
        for (engine::Light* l : engine::Light::allLights())
            if (k++ < 2) l->intensity = 0.75f;
    }
    for (const std::string& env : dressing.environment)
        engine::Instantiate(engine::Resources::Load<engine::Template>(env), Vector3::zero(), Quaternion::identity());
    ApplyRoadMaterials(*level, dressing);

    auto* flight = camera->AddComponent<PreviewFlight>();
    flight->road = level->GetComponent<LevelRoad>();
    if (flight->road) {
        flight->startDistance = flight->road->startDistance();
        // Places the camera at once instead of waiting for the first update. The call already
        // advances one step, 14 / 60 = 0.23 m past the start.
        flight->LateUpdate();
    }
}

void RegisterLevelPreviewScene() {
    engine::SceneManager::RegisterScene("LevelPreview", [] {
        int n = 1;
        if (auto v = engine::CommandLine::Value("level")) {
            int parsed = 0;
            // The whole value must be a number: "12" gives 12, while "12a", an empty value or one
            // too large for int keeps level 1.
            const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), parsed);
            if (ec == std::errc() && end == v->data() + v->size()) n = parsed;
        }
        BuildLevelPreview(n);
    });
}

}  // namespace game
