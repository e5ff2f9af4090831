#pragma once
// The UI components by class name, for scene files: Canvas, Image, Text, Button, Slider,
// EventTrigger, CanvasGroup, Shadow, Outline, ScrollRect, RectMask2D (and Graphic, found but
// never added).
//
// Events bind to operations: "onClick" (Button), "onValueChanged" (Slider: its value goes to the
// operation when the binding has no "arg"; ScrollRect), and EventTrigger's
//   "triggers": [ { "eventID": "PointerDown", "calls": [ binding, … ] }, … ]
// with the event types PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag.

namespace engine {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
