/*
 * Each LateUpdate eases the camera towards a point behind and above the target, then aims it
 * without smoothing at a spot one metre over the target.
 */
#include "game/proving/ChaseCamera.h"

#include "engine/core/FieldTable.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

#include <cmath>

namespace game {

using engine::Vector3;

void ChaseCamera::LateUpdate() {
    if (!target) return;
    Vector3 back = target->forward();
    back.y = 0.0f;
    // With the target pointing almost straight up or down nothing is left to normalise, so world
    // forward stands in.
    back = back.sqrMagnitude() > 1e-4f ? back.normalized() : Vector3::forward();
    const Vector3 focus = target->position() + Vector3::up() * 1.0f;
    const Vector3 wanted = target->position() - back * distance + Vector3::up() * height;
    // Exponential easing suits varying frame times: when deltaTime equals lag, 1 - 1/e = 63 % of
    // the gap closes.
    const float follow = 1.0f - std::exp(-engine::Time::deltaTime() / engine::Mathf::Max(lag, 1e-3f));
    transform().SetPosition(Vector3::Lerp(transform().position(), wanted, follow));
    transform().LookAt(focus);
}

const engine::FieldTable& ChaseCamera::Fields() const {
    static const auto table = engine::FieldTable::Of<ChaseCamera>(
        {
            {"target", &ChaseCamera::target},
            {"distance", &ChaseCamera::distance},
            {"height", &ChaseCamera::height},
            {"lag", &ChaseCamera::lag},
        },
        &Component::Fields());
    return table;
}

}  // namespace game
