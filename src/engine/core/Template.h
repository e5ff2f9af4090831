#pragma once
// Template: a resource that builds an object tree (what other engines call a prefab).
// Register one by path and instantiate it:
//   Resources::RegisterTemplate("Cars/Car1", [] { auto* car = GameObject::Create("Car1"); …; return car; });
//   Instantiate(Resources::Load<Template>("Cars/Car1"), position, rotation);

#include <functional>
#include <string>

namespace engine {

class GameObject;

class Template {
public:
    /// Creates the objects with GameObject::Create and returns the root.
    using Builder = std::function<GameObject*()>;

    Template() = default;
    explicit Template(Builder build, std::string name = {}) : build_(std::move(build)), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    bool valid() const { return static_cast<bool>(build_); }
    /// Runs the builder; use Instantiate rather than this (it defers Awake until the pose is set).
    GameObject* Build() const { return build_ ? build_() : nullptr; }

private:
    Builder build_;
    std::string name_;
};

}  // namespace engine
