/*
 * Both queries climb from the given transform to the root, pass over disabled groups, and stop
 * early at a group that ignores its parents.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

float CanvasGroup::AlphaOf(const Transform& t) {
    float a = 1.0f;
    for (const Transform* p = &t; p != nullptr; p = p->parent()) {
        const CanvasGroup* g = p->gameObject().GetComponent<CanvasGroup>();
        if (g == nullptr || !g->enabled) continue;
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
        a *= std::clamp(g->alpha, 0.0f, 1.0f);
        if (g->ignoreParentGroups) return a;
    }
    return a;
}

bool CanvasGroup::InteractableAt(const Transform& t) {
    for (const Transform* p = &t; p != nullptr; p = p->parent()) {
        const CanvasGroup* g = p->gameObject().GetComponent<CanvasGroup>();
        if (g == nullptr || !g->enabled) continue;
        // Tested before ignoreParentGroups, so a group that cuts off its ancestors still applies
        // its own block.
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) return true;
    }
    return true;
}

}  // namespace engine
