#include "engine/math/Vector3.h"

namespace engine {

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    // Per component, with the speed limit applied to each axis (good enough for camera follow).
    return {Mathf::SmoothDamp(current.x, target.x, currentVelocity.x, smoothTime, deltaTime, maxSpeed),
            Mathf::SmoothDamp(current.y, target.y, currentVelocity.y, smoothTime, deltaTime, maxSpeed),
            Mathf::SmoothDamp(current.z, target.z, currentVelocity.z, smoothTime, deltaTime, maxSpeed)};
}

}  // namespace engine
