/*
 * Turns pointer events into a pressed flag and onClick calls. The tint is worked out again each
 * Update as well as after events, since hovering and canvas groups can change without any event
 * reaching the button.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Button::Awake() {
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(transform()); }

bool Button::isHighlighted() const {
    // Id -1 is the mouse. A hit on a child, such as a label, counts as being over the button.
    const UiSystem* ui = UiSystem::Get();
    const GameObject* over = ui != nullptr ? ui->eventSystem().ObjectUnder(-1) : nullptr;
    return over != nullptr && over->transform().IsChildOf(transform());
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic.get();
    if (g == nullptr) return;
    // The order sets priority: a held button that becomes non-interactable shows the disabled
    // tint, not the pressed one.
    if (!IsInteractable())
        g->tint = disabledColor;
    else if (m_pressed)
        g->tint = pressedColor;
    else if (isHighlighted())
        g->tint = highlightedColor;
    else
        g->tint = normalColor;
}

void Button::Update() { ApplyTint(); }

void Button::OnDisable() {
    // The event system skips disabled components, so a PointerUp may never arrive to clear this.
    m_pressed = false;
    ApplyTint();
}

bool Button::Handles(PointerEventType type) const {
    return type == PointerEventType::PointerDown || type == PointerEventType::PointerUp ||
           type == PointerEventType::PointerClick;
}

void Button::OnPointerEvent(PointerEventType type, PointerEventData& /*data*/) {
    switch (type) {
        case PointerEventType::PointerDown: m_pressed = IsInteractable(); break;
        case PointerEventType::PointerUp: m_pressed = false; break;
        case PointerEventType::PointerClick:
            // Checked again here because the button may have been blocked between press and
            // release.
            if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
            break;
        default: break;
    }
    ApplyTint();
}

}  // namespace engine
