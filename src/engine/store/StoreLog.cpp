#include "engine/store/StoreLog.h"

#include <spdlog/spdlog.h>

namespace engine::store_log {

void Info(std::string_view message) { spdlog::info("{}", message); }
void Warning(std::string_view message) { spdlog::warn("{}", message); }
void Error(std::string_view message) { spdlog::error("{}", message); }

} // namespace engine::store_log
