#pragma once
// Clips the UI below its object to the object's rectangle (its screen-aligned bounds): children
// outside are neither drawn nor hit by pointers. Used for scroll views.

#include "engine/core/Component.h"

namespace engine {

class RectMask2D final : public Component {};

}  // namespace engine
