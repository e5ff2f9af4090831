#pragma once
// A component that may be placed in a scene: at set-up, with `isDeleteData` on, it wipes the
// whole saved progress. That removes "Inited", so the next start of the menu scene runs the
// first-run set-up again. With the flag off it does nothing.

#include "engine/core/Component.h"

namespace game {

class DeleteAllData : public engine::Component {
public:
    explicit DeleteAllData(bool deleteData = false) : isDeleteData(deleteData) {}

    bool isDeleteData = false;  ///< (scene) Wipe the whole store at set-up.

    void Awake() override;
};

}  // namespace game
