#pragma once
// The level scene's one door to the publisher's service (the ads bridge): event reports, and the network state
// the win panel asks about. Everything of the level goes through these two functions, so
// replacing the stand-in by the real bridge is a change here only.

#include <string_view>

namespace game {

/// Reports an event name ("GameWin", "PausePanel" …) to the publisher's service.
void NotifyPublisher(std::string_view event);
/// Whether the network is reachable (game services and profile button of the win panel).
bool NetworkReachable();

}  // namespace game
