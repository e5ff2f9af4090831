#pragma once
// Fades and gates a UI subtree: its alpha multiplies the colours of every graphic below, and it
// can make the subtree ignore pointers or stop its widgets from reacting.

#include "engine/core/Component.h"

namespace engine {

class Transform;

class CanvasGroup final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    float alpha = 1.0f;               ///< Opacity of the subtree, 0 … 1 (clamped when applied)
    bool interactable = true;         ///< Widgets below react to pointers
    bool blocksRaycasts = true;       ///< Graphics below can be hit by pointers
    bool ignoreParentGroups = false;  ///< Groups above this one do not apply below it

    /// Product of the alphas of the enabled groups on `t` and its ancestors (one group per object).
    static float AlphaOf(const Transform& t);
    /// False when an enabled group on `t` or above says not interactable.
    static bool InteractableAt(const Transform& t);
};

}  // namespace engine
