/*
 * Maps class names to functions that add or find a component, and maps exact C++ types back to
 * names. Registration fills both maps through Put; lookups by name go through Find.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Transform.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry r;
    return r;
}

ComponentRegistry::ComponentRegistry() {
    Class t;
    t.name = "Transform";
    // `add` stays empty, which makes Add return null for this class.
    t.get = [](const GameObject& g) -> Component* { return &g.transform(); };
    Put(std::move(t), typeid(Transform));
}

void ComponentRegistry::Put(Class c, std::type_index type) {
    names_[type] = c.name;
    // The key is copied first because `c` is moved from on the next line.
    std::string name = c.name;
    classes_[name] = std::move(c);
}

const ComponentRegistry::Class* ComponentRegistry::Find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    out.reserve(classes_.size());
    for (const auto& [n, c] : classes_) out.push_back(n);
    return out;
}

std::string ComponentRegistry::NameOf(const Component& c) const {
    // typeid sees the dynamic type, so an unregistered class derived from a registered one gives
    // "".
    auto it = names_.find(typeid(c));
    return it == names_.end() ? std::string() : it->second;
}

Component* ComponentRegistry::Add(GameObject& g, std::string_view name) const {
    const Class* c = Find(name);
    return c && c->add ? c->add(g) : nullptr;
}

Component* ComponentRegistry::Get(const GameObject& g, std::string_view name) const {
    const Class* c = Find(name);
    return c && c->get ? c->get(g) : nullptr;
}

}  // namespace engine
