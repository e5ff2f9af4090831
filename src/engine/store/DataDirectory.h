#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// The directory of the saved progress: `option` (the --data-dir value) if not empty, else
/// $XDG_DATA_HOME/ridgeback, else ~/.local/share/ridgeback, made absolute with its existing part
/// resolved as the system does (no "..", no links). Empty when none can be found.
std::filesystem::path DataDirectory(const std::string& option);

}  // namespace engine
