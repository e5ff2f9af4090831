/*
 * Turns the text by which a script names a thing into a live object or component. FindTarget tries
 * tag, path and class in turn and the first match wins; FindPath serves the second reading,
 * OfClass the third, and ComponentsOf expands the result. Nothing is cached here: each lookup
 * walks the current objects, and the pointers handed out carry no ownership.
 */
#include "engine/script/ScriptTargets.h"

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {

GameObject* ScriptTargets::FindPath(std::string_view path) {
    // "/Canvas/HUD": the head is a root object; "Canvas/HUD": the head is any object of that name.
    const bool rooted = !path.empty() && path.front() == '/';
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    // "Canvas/HUD/Coin" splits into "Canvas" and "HUD/Coin"; without a slash the rest stays empty
    // and the head alone decides.
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const std::vector<GameObject*> all = GameObject::AllObjects(/*includeInactive=*/true);
    // Active heads first, then inactive ones; the first whose children hold the rest wins.
    for (int pass = 0; pass < 2; ++pass) {
        for (GameObject* g : all) {
            // Each pass takes one state only, so an inactive object listed earlier cannot hide an
            // active match.
            if (g->name() != head || g->activeInHierarchy() != (pass == 0)) continue;
            if (rooted && g->transform().parent()) continue;
            if (rest.empty()) return g;
            if (Transform* t = g->transform().Find(rest)) return &t->gameObject();
        }
    }
    return nullptr;
}

std::string ScriptTargets::ClassName(const Component& c) {
    if (std::string registered = ComponentRegistry::Global().NameOf(c); !registered.empty()) return registered;
    const char* mangled = typeid(c).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Template arguments go first because they may hold "::" themselves: "engine::Pool<game::Car>"
    // becomes "engine::Pool", then "Pool"; the other order would leave "Car>".
    if (const auto lt = name.find('<'); lt != std::string::npos) name.resize(lt);
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

std::vector<Component*> ScriptTargets::OfClass(std::string_view name) {
    std::vector<Component*> out;
    const ComponentRegistry& registry = ComponentRegistry::Global();
    const bool registered = registry.Has(name);
    for (GameObject* g : GameObject::AllObjects(/*includeInactive=*/false)) {
        if (registered) {
            // A registered class: its subclasses count too (KzVehicleBase finds a controller).
            if (Component* c = registry.Get(*g, name); c && c->isAlive() && c->isActiveAndEnabled()) out.push_back(c);
            continue;
        }
        // Here the exact class must match, so subclasses are not found, but one object can add
        // several components; the registered branch adds at most one.
        for (const auto& c : g->components())
            if (c && c->isAlive() && c->isActiveAndEnabled() && ClassName(*c) == name) out.push_back(c.get());
    }
    return out;
}

ScriptTarget ScriptTargets::FindTarget(std::string_view target) {
    if (target.find('/') == std::string_view::npos)
        if (GameObject* g = GameObject::FindWithTag(target)) return {g, nullptr};
    // Paths see inactive objects too, so an inactive object named like a class is chosen before a
    // component of that class.
    if (GameObject* g = FindPath(target)) return {g, nullptr};
    const std::vector<Component*> of = OfClass(target);
    if (!of.empty()) return {&of.front()->gameObject(), of.front()};
    return {};
}

// An object yields its disabled components as well, and an empty target an empty list.
std::vector<Component*> ScriptTargets::ComponentsOf(const ScriptTarget& target) {
    std::vector<Component*> out;
    if (target.component) {
        out.push_back(target.component);
    } else if (target.object) {
        for (const auto& c : target.object->components())
            if (c && c->isAlive()) out.push_back(c.get());
    }
    return out;
}

}  // namespace engine
