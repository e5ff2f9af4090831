#pragma once
// Template: a resource that builds an object tree (what other engines call a prefab).
// Template files (<path>.template.json under content/, see SceneLoader) load by path; C++ ones
// are registered by path. Instantiate either:
//   Resources::RegisterTemplate("Cars/Car1", [] { auto* car = GameObject::Create("Car1"); …; return car; });
//   Instantiate(Resources::Load<Template>("Cars/Car1"), position, rotation);

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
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

    /// A template read from a file keeps its parsed root node, so that a scene file can build it
    /// in place (with overrides); null for templates built by C++.
    const std::shared_ptr<const nlohmann::json>& source() const { return source_; }
    void SetSource(std::shared_ptr<const nlohmann::json> node) { source_ = std::move(node); }

private:
    Builder build_;
    std::string name_;
    std::shared_ptr<const nlohmann::json> source_;
};

}  // namespace engine
