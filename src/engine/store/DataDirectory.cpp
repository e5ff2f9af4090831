#include "engine/store/DataDirectory.h"

#include <cstdlib>

namespace engine {

std::filesystem::path DataDirectory(const std::string& option) {
    if (!option.empty()) return option;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "ridgeback";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "ridgeback";
    return {};
}

}  // namespace engine
