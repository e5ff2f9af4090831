#include "game/level/PublisherBridge.h"

#include "engine/core/Debug.h"

namespace game {

void NotifyPublisher(std::string_view event)
{
    engine::Debug::Log("Publisher event: {}", event);
}

bool NetworkReachable()
{
    return false;
}

}  // namespace game
