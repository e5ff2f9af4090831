// The field tables of the camera components (scene files, scripted play).
#include "engine/core/FieldTable.h"
#include "game/cameras/CamSmoothFollow.h"
#include "game/cameras/Camera2.h"
#include "game/cameras/CameraHelpers.h"

namespace game {

// lastPos, currentVelocity and firstTime are not in the table. On the first frame with a target
// LateUpdate overwrites wantedRotationAngle, so a value set before then is lost.
const engine::FieldTable& CamSmoothFollow::Fields() const {
    // The static local is built on the first call and kept, so the reference returned stays valid
    // for later callers; Component::Fields() is passed in as the base's table.
    static const auto table = engine::FieldTable::Of<CamSmoothFollow>(
        {
            {"target", &CamSmoothFollow::target},
            {"distance", &CamSmoothFollow::distance},
            {"height", &CamSmoothFollow::height},
            {"targetHeightRatio", &CamSmoothFollow::targetHeightRatio},
            {"heightDamping", &CamSmoothFollow::heightDamping},
            {"rotationDamping", &CamSmoothFollow::rotationDamping},
            {"velocityDamping", &CamSmoothFollow::velocityDamping},
            {"wantedRotationAngle", &CamSmoothFollow::wantedRotationAngle},
        },
        &Component::Fields());
    return table;
}

// The strings are the names the fields go by in scene files. Renaming a member need not change its
// string, but changing a string breaks data that uses it.
const engine::FieldTable& Camera2::Fields() const {
    static const auto table = engine::FieldTable::Of<Camera2>(
        {
            {"target", &Camera2::target},
            {"CameraAngle", &Camera2::CameraAngle},
            {"CameraDistance", &Camera2::CameraDistance},
            {"CameraHeight", &Camera2::CameraHeight},
        },
        &Component::Fields());
    return table;
}

const engine::FieldTable& Camera3::Fields() const {
    static const auto table = engine::FieldTable::Of<Camera3>({{"target", &Camera3::target}}, &Component::Fields());
    return table;
}

const engine::FieldTable& CameraFixTo::Fields() const {
    static const auto table =
        engine::FieldTable::Of<CameraFixTo>({{"target", &CameraFixTo::target}}, &Component::Fields());
    return table;
}

// cameraPosition is read only in Start, so a later change moves nothing.
const engine::FieldTable& CameraPositionFix::Fields() const {
    static const auto table = engine::FieldTable::Of<CameraPositionFix>(
        {{"cameraPosition", &CameraPositionFix::cameraPosition}}, &Component::Fields());
    return table;
}

// smooth and tiltAngle are read afresh in every Update, so new values take effect without a
// restart.
const engine::FieldTable& camRotate::Fields() const {
    static const auto table = engine::FieldTable::Of<camRotate>(
        {
            {"smooth", &camRotate::smooth},
            {"tiltAngle", &camRotate::tiltAngle},
        },
        &Component::Fields());
    return table;
}

}  // namespace game
