#pragma once
// Animator: the named flags an object's animation reacts to (a coin's "coinPicked"). Game code
// sets a flag; the object's animation component reads it.

#include "engine/core/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

class Animator final : public engine::Component {
public:
    void SetBool(std::string_view name, bool value);
    /// False for a flag never set.
    bool GetBool(std::string_view name) const;

private:
    std::vector<std::pair<std::string, bool>> m_flags;
};

}  // namespace game
