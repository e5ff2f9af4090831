/*
 * Writes the wheel's steering value and its angle, cut to whole degrees (-12.7 shows as -12), into
 * a label when both are set.
 */
#include "game/input/DebugInfo.h"

#include "engine/ui/Text.h"
#include "game/input/SteeringWheel.h"

#include <fmt/format.h>

namespace game {

void DebugInfo::Update() {
    if (!debugText || !steeringWheelController) return;
    debugText->text = fmt::format("Input value: {:.2f}  Angle value: {}", steeringWheelController->GetInput(),
                                  static_cast<int>(steeringWheelController->wheelAngle));
}

}  // namespace game
