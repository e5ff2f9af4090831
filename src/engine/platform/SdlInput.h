#pragma once
// The SDL2 input source of the window driver: turns SDL events into engine::InputState writes.
// Keyboard -> keys; mouse and touch -> pointers (touch in window pixels); game controllers (hot
// plugged) -> axes and buttons; accelerometer (or the pad's left stick, or the arrow keys) ->
// acceleration.

union SDL_Event;

namespace engine {

class SdlInput {
 public:
  SdlInput();
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// Call once per frame before the events of the frame are handed in.
  void BeginFrame();
  /// Hand in every SDL event of the frame.
  void HandleEvent(const SDL_Event& event);
  /// Call once per frame after the last event, before the frame runs.
  void EndFrame();
};

}  // namespace engine
