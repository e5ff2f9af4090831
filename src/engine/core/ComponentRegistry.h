#pragma once
// ComponentRegistry: component classes by name, so that scene files and scripted play can add and
// find components by the class name they write ("Image", "GameManager"). One line per class:
//
//   void RegisterMenuComponents(engine::ComponentRegistry& r) {
//       r.Register<MenuManager>("MenuManager");
//       r.Register<LevelButton>("LevelButton");
//   }
//   RegisterMenuComponents(engine::ComponentRegistry::Global());   // once, at start-up
//
// Every library registers its own classes in such a function (engine/render, engine/ui, …,
// vehicle/components); the app calls them all before the first scene loads. "Transform" is always
// there (found, never added). Registering a name again replaces it.

#include "engine/core/GameObject.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

class ComponentRegistry {
public:
    struct Class {
        std::string name;
        /// Adds a new component of the class to the object; null for classes that cannot be added
        /// (Transform, abstract bases registered with RegisterBase).
        std::function<Component*(GameObject&)> add;
        /// The first component of the class (or derived from it) on the object, null when none.
        std::function<Component*(const GameObject&)> get;
    };

    /// The process-wide registry the loader and scripted play use.
    static ComponentRegistry& Global();

    ComponentRegistry();

    template <typename T>
    ComponentRegistry& Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T> && !std::is_abstract_v<T>,
                      "Register<T>: T must be a concrete component class (use RegisterBase for a base class)");
        Class c;
        c.name = name;
        c.add = [](GameObject& g) -> Component* { return g.AddComponent<T>(); };
        c.get = [](const GameObject& g) -> Component* { return g.GetComponent<T>(); };
        Put(std::move(c), typeid(T));
        return *this;
    }
    /// A base class found by name ("Collider", "Graphic") but never added.
    template <typename T>
    ComponentRegistry& RegisterBase(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "RegisterBase<T>: T must be a component class");
        Class c;
        c.name = name;
        c.get = [](const GameObject& g) -> Component* { return g.GetComponent<T>(); };
        Put(std::move(c), typeid(T));
        return *this;
    }

    /// Null when no class of that name is registered.
    const Class* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    /// Every registered name, sorted.
    std::vector<std::string> Names() const;
    /// The registered name of the component's own class; "" when its class is not registered.
    std::string NameOf(const Component& c) const;
    /// Adds a component of the named class; null when unknown or not addable.
    Component* Add(GameObject& g, std::string_view name) const;
    /// The first component of the named class on the object; null when unknown or none.
    Component* Get(const GameObject& g, std::string_view name) const;

private:
    void Put(Class c, std::type_index type);
    std::map<std::string, Class, std::less<>> classes_;
    std::map<std::type_index, std::string> names_;
};

}  // namespace engine
