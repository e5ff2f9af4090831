#pragma once
// How a script names things of the running game.
//   PATH    "Canvas/HUD/CoinBG/CoinCountText": the first name is looked up anywhere in the loaded
//           scenes (kept objects included; an active object before an inactive one of the same
//           name), the rest as children of it, inactive ones included; a leading '/' makes the
//           first name a root object ("/Canvas/HUD").
//   TARGET  a tag ("GameManager"), else a PATH, else a component class name meaning the first
//           active component of that class ("KzVehicleBase").
//   CLASS   a component's class name without its namespace ("Button", "RetryButton").

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;

struct ScriptTarget {
    GameObject* object = nullptr;    ///< the object named (tag or path), or the component's object
    Component* component = nullptr;  ///< set when the target named a class
    explicit operator bool() const { return object != nullptr; }
};

class ScriptTargets {
public:
    static GameObject* FindPath(std::string_view path);
    static ScriptTarget FindTarget(std::string_view target);
    /// The class name of a component, without namespace ("Text", "KzVehicleBase").
    static std::string ClassName(const Component& c);
    /// Active, enabled components of class `name`, in creation order.
    static std::vector<Component*> OfClass(std::string_view name);
    /// The components a target stands for: the one of its class, else every component of its object.
    static std::vector<Component*> ComponentsOf(const ScriptTarget& target);
};

}  // namespace engine
