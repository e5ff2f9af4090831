/*
 * Connects a scene button to the menu controller. Awake looks both up, Start registers one click
 * handler, and that handler passes the manager to the Click of the derived class.
 */
#include "game/menu/MenuButtons.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace game {

void MenuButtonBase::Awake() {
    _button = GetComponent<engine::Button>();
    if (engine::GameObject* go = engine::GameObject::FindWithTag("MenuManager"))
        manager = go->GetComponent<MenuManager>();
}

void MenuButtonBase::Start() {
    if (!manager)
        if (engine::GameObject* go = engine::GameObject::FindWithTag("MenuManager"))
            manager = go->GetComponent<MenuManager>();
    if (!_button) {
        engine::Debug::LogWarning(name() + ": a menu button component without a Button");
        return;
    }
    // The handler tests its own Ref and the manager at click time, so a click that finds either
    // empty does nothing.
    engine::Ref<MenuButtonBase> self(this);
    _button->onClick.AddListener([self] {
        if (self && self->manager) self->Click(*self->manager);
    });
}

void MenuOperationButton::Click(MenuManager& m) {
    if (!m.Operations().Call(m, operation))
        engine::Debug::LogError(name() + ": MenuManager has no operation " + operation);
}

void BindButton::Click(MenuManager& m) {
    // Checked before the cast, since the scene can put any int in action.
    if (action < 0 || action >= ControlBindings::kActionCount) return;
    const auto a = static_cast<BindAction>(action);
    if (pad)
        m.BeginRebindPad(a);
    else
        m.BeginRebindKey(a);
}

}  // namespace game
