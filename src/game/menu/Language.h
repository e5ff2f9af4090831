#pragma once
// Language: a localised label. At set-up it takes the text label of its own object and writes
// the text of the current language code into it; the code "en" selects the game's texts (`en`).

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Text;
}

namespace game {

class Language final : public engine::Component {
public:
    engine::Ref<engine::Text> _text;  ///< The label of this object (found at set-up)
    std::string tr;                   ///< A second text carried with the label, not shown (scene)
    std::string en;                   ///< The label's text (scene)

    void Awake() override;
    /// Writes `en` into the label when the code is "en"; any other code leaves it unchanged.
    void UpdateLanguage();
    const engine::OperationTable& Operations() const override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
