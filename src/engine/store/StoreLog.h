#pragma once
// The store's messages go to the engine log; kept behind three functions so the store's
// files do not each depend on the log's headers.

#include <string_view>

namespace engine::store_log {

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);

}  // namespace engine::store_log
