#include "engine/platform/SdlInput.h"

#include <SDL.h>

namespace engine {

SdlInput::SdlInput() = default;
SdlInput::~SdlInput() = default;

void SdlInput::BeginFrame() {}

void SdlInput::HandleEvent(const SDL_Event& event) { (void)event; }

void SdlInput::EndFrame() {}

}  // namespace engine
