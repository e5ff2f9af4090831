#pragma once
// Small helpers of the menu code: each does nothing when the object it is given is missing, so
// a scene without some display still runs.

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include <string>
#include <string_view>

namespace game::menu_ui {

inline void Show(engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}
template <typename T>
inline void Show(const engine::Ref<T>& ref, bool shown) {
    if (T* c = ref.get()) {
        if constexpr (std::is_same_v<T, engine::GameObject>)
            c->SetActive(shown);
        else
            c->gameObject().SetActive(shown);
    }
}
template <typename T>
inline bool Shown(const engine::Ref<T>& ref) {
    if (T* c = ref.get()) {
        if constexpr (std::is_same_v<T, engine::GameObject>)
            return c->activeSelf();
        else
            return c->gameObject().activeSelf();
    }
    return false;
}
inline void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
inline std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text : std::string(); }
template <typename G>
inline void SetColor(const engine::Ref<G>& g, const engine::Color& c) {
    if (g) g->color = c;
}
/// The child at `path` ("A/B") of `root`, inactive children included; null when either is missing.
inline engine::GameObject* Child(engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}
template <typename T>
inline T* ChildComponent(engine::GameObject* root, std::string_view path) {
    engine::GameObject* go = Child(root, path);
    return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace game::menu_ui
