#pragma once
// Operations on the saved progress as a whole: the first-run set-up the menu runs at set-up,
// the end-of-frame clamp of the level scene, and per-car reads and writes that select no key
// for a car index out of range.

#include "game/progress/ProgressKeys.h"

namespace game {

class SavedProgress {
public:
    /// If "Inited" is absent: writes every first-run value (overwriting what is there), then
    /// "Inited" = 1, and returns true. A store that holds "Inited" is left untouched (false), even
    /// when other keys are missing.
    static bool RunFirstRunSetup();

    /// After each frame's updates in the level scene: each of "Car1Duration".."Car5Duration"
    /// below 0 is set to 0, then "Oil" below 0 is set to 0. Nothing else is corrected.
    static void ClampConditionAndFuel();

    /// The integer of car `car`'s family `field`; 0 for a car index outside 1..5.
    static int GetCarInt(int car, ProgressKeys::CarField field);
    /// Writes it; does nothing for a car index outside 1..5.
    static void SetCarInt(int car, ProgressKeys::CarField field, int value);
};

}  // namespace game
