#pragma once
// A slider: a value between a minimum and a maximum, shown by a fill rectangle and a handle, set by
// pressing and dragging along it. Changes of the value call onValueChanged with the new value.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Transform;

class Slider final : public Component, public PointerHandler {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    const OperationTable& Operations() const override;
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    UiEvent<float> onValueChanged;  ///< Called with the new value whenever it changes
    bool interactable = true;       ///< Takes pointers (a canvas group above can also forbid it)
    Direction direction = Direction::LeftToRight;
    Ref<Transform> fillRect;    ///< Stretched from the start to the value (anchors are set)
    Ref<Transform> handleRect;  ///< Placed at the value (anchors are set)

    float minValue() const { return m_min; }
    float maxValue() const { return m_max; }
    bool wholeNumbers() const { return m_wholeNumbers; }
    float value() const { return m_value; }
    /// Value mapped to 0 … 1 between the limits.
    float normalizedValue() const;

    /// Setting a limit keeps the value inside the limits (and reports a change).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool whole);
    /// Clamps to the limits (rounds with whole numbers); reports a change to the listeners.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float t);

    bool IsInteractable() const;
    bool isDragging() const { return m_dragging; }

    void Awake() override;

    bool Handles(PointerEventType type) const override;
    void OnPointerEvent(PointerEventType type, PointerEventData& data) override;
    bool UsesDragThreshold() const override { return false; }

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& data);

    float m_min = 0.0f;
    float m_max = 1.0f;
    bool m_wholeNumbers = false;
    float m_value = 0.0f;
    bool m_dragging = false;
};

}  // namespace engine
