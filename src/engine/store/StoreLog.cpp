/*
 * Forwards each message unchanged to the engine's Debug log, with one function per severity.
 */
#include "engine/store/StoreLog.h"

#include "engine/core/Debug.h"

namespace engine::store_log {

void Info(std::string_view message) { Debug::Log(message); }
void Warning(std::string_view message) { Debug::LogWarning(message); }
void Error(std::string_view message) { Debug::LogError(message); }

}  // namespace engine::store_log
