#pragma once
// A push button: a click (pointer down and up on it, without a drag taken elsewhere) calls the
// onClick listeners. Its target graphic is tinted by state (normal, pressed, disabled).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;

class Button final : public Component, public PointerHandler {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    UiEvent<> onClick;           ///< Called on each click while interactable
    bool interactable = true;    ///< Takes clicks (a canvas group above can also forbid it)
    Ref<Graphic> targetGraphic;  ///< Tinted by state; the object's own graphic when unset

    Color normalColor = Color::white();              ///< Tint at rest
    Color highlightedColor{0.9f, 0.9f, 0.9f, 1.0f};  ///< Tint while the mouse is over it
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};   ///< Tint while held
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  ///< Tint when not interactable

    /// Interactable and not forbidden by a canvas group.
    bool IsInteractable() const;
    bool isPressed() const { return m_pressed; }
    /// The mouse pointer is over the button (or one of its children).
    bool isHighlighted() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    bool Handles(PointerEventType type) const override;
    void OnPointerEvent(PointerEventType type, PointerEventData& data) override;

private:
    void ApplyTint();
    bool m_pressed = false;
};

}  // namespace engine
