#include "engine/store/DataDirectory.h"

#include <cstdlib>

namespace engine {

namespace {

// Absolute and as the system names it: SQLite refuses a path that climbs above the root with
// ".." ("/../x", which the system reads as "/x"), and the log should say where the save really is.
std::filesystem::path AsTheSystemNamesIt(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
    return ec || full.empty() ? dir : full;
}

}  // namespace

std::filesystem::path DataDirectory(const std::string& option) {
    if (!option.empty()) return AsTheSystemNamesIt(option);
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return AsTheSystemNamesIt(std::filesystem::path(xdg) / "ridgeback");
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return AsTheSystemNamesIt(std::filesystem::path(home) / ".local" / "share" / "ridgeback");
    return {};
}

}  // namespace engine
