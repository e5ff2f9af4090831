/*
 * Maps a scenario name to a fresh object owned by the caller, so no measurements carry over from
 * an earlier run.
 */
#include "game/proving/ProvingScenario.h"

#include "game/proving/AccelScenario.h"
#include "game/proving/BrakeScenario.h"
#include "game/proving/CircleScenario.h"
#include "game/proving/RampScenario.h"
#include "game/proving/RestScenario.h"
#include "game/proving/SlopeScenario.h"

namespace game {

// Matching is exact and case-sensitive; an unknown name, including an empty one, falls through to
// null.
std::unique_ptr<ProvingScenario> ProvingScenario::Create(std::string_view name) {
    if (name == "rest") return std::make_unique<RestScenario>();
    if (name == "accel") return std::make_unique<AccelScenario>();
    if (name == "brake") return std::make_unique<BrakeScenario>();
    if (name == "slope") return std::make_unique<SlopeScenario>();
    if (name == "circle") return std::make_unique<CircleScenario>();
    if (name == "ramp") return std::make_unique<RampScenario>();
    return nullptr;
}

const std::vector<std::string>& ProvingScenario::Names() {
    // Kept by hand alongside Create: a new scenario needs an entry in both.
    static const std::vector<std::string> names{"rest", "accel", "brake", "slope", "circle", "ramp"};
    return names;
}

}  // namespace game
