/*
 * Writes the English text into the object's own label, at Awake and again whenever UpdateLanguage
 * is called by name.
 */
#include "game/menu/Language.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/progress/SceneHandoff.h"

namespace game {

void Language::Awake() {
    _text = GetComponent<engine::Text>();
    UpdateLanguage();
}

void Language::UpdateLanguage() {
    if (SceneHandoff::language != "en") return;
    // Looks again in case Awake has not run or found no label.
    if (!_text) _text = GetComponent<engine::Text>();
    if (_text) _text->text = en;
}

const engine::OperationTable& Language::Operations() const {
    static const auto table = engine::OperationTable::Of<Language>({{"UpdateLanguage", &Language::UpdateLanguage}});
    return table;
}

}  // namespace game
