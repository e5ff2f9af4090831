/*
 * Keeps named flags in a list searched from the front; setting a name adds it once and later
 * overwrites its value.
 */
#include "game/content/Animator.h"

namespace game {

void Animator::SetBool(std::string_view name, bool value) {
    for (auto& [n, v] : m_flags)
        if (n == name) {
            v = value;
            return;
        }
    m_flags.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& [n, v] : m_flags)
        if (n == name) return v;
    return false;
}

}  // namespace game
