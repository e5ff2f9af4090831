/*
 * Prints the digest at fixed width, padding small values with leading zeros.
 */
#include "game/proving/StateHash.h"

#include <cstdio>

namespace game {

std::string StateHash::hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_hash));
    return text;
}

}  // namespace game
