#pragma once
// GameObject: a named node of the scene with a Transform and a list of components.
// Objects are created with GameObject::Create (owned by the engine's current scene) or
// Instantiate(template, …), and removed with Destroy (at the end of the frame).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Template;

/// True when T (or a base between it and Component) declares its own FixedUpdate, or when that
/// cannot be told (a FixedUpdate out of reach): the fixed-step loop visits only these components.
template <typename T, typename = void>
struct DeclaresFixedUpdate : std::true_type {};
template <typename T>
struct DeclaresFixedUpdate<T, std::void_t<decltype(&T::FixedUpdate)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>> {};
/// The same for Update, LateUpdate and OnGUI: the frame's update, late-update and overlay passes
/// visit only the components whose class has its own hook.
template <typename T, typename = void>
struct DeclaresUpdate : std::true_type {};
template <typename T>
struct DeclaresUpdate<T, std::void_t<decltype(&T::Update)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::Update), void (Component::*)()>> {};
template <typename T, typename = void>
struct DeclaresLateUpdate : std::true_type {};
template <typename T>
struct DeclaresLateUpdate<T, std::void_t<decltype(&T::LateUpdate)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>> {};
template <typename T, typename = void>
struct DeclaresOnGUI : std::true_type {};
template <typename T>
struct DeclaresOnGUI<T, std::void_t<decltype(&T::OnGUI)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>> {};

class GameObject final : public Object {
public:
    /// Creates an active object at the origin, as a root of the active scene or as a child of
    /// `parent` (local pose identity). Never null.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    /// "Untagged" unless set.
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// 0..31 (2 = ignored by default ray casts).
    int layer() const { return layer_; }
    /// Values outside 0..31 are refused with an error; the layer stays.
    void SetLayer(int layer);

    /// Shows or hides the object and its children: OnEnable / OnDisable of the components whose
    /// active-in-hierarchy state changes (Awake first for those never awoken).
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    Transform& transform() const { return *transform_; }
    /// Handle of the scene the object belongs to (see SceneManager); the persistent scene of
    /// DontDestroyOnLoad objects has its own handle.
    int sceneHandle() const { return sceneHandle_; }

    // --- components ---
    /// Adds a component constructed from args. On an active object Awake and OnEnable run before
    /// this returns. Never null.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from engine::Component");
        static_assert(!std::is_same_v<T, Transform>, "every GameObject already has its Transform");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->hasFixedUpdate_ = DeclaresFixedUpdate<T>::value;
        raw->hasUpdate_ = DeclaresUpdate<T>::value;
        raw->hasLateUpdate_ = DeclaresLateUpdate<T>::value;
        raw->hasOnGUI_ = DeclaresOnGUI<T>::value;
        raw->typeId_ = detail::ComponentTypeId<T>();
        Attach(std::move(c));
        return raw;
    }
    /// First component of type T (or derived), null if none. Destroyed components are skipped.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get()); t && c->isAlive()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get()); t && c->isAlive()) out.push_back(t);
        return out;
    }
    /// `c` as a T, or null. A final class has no derived classes, so comparing the exact class
    /// answers: the class numbers the components got where they were made (one compare of two
    /// integers, where typeid compares the names of the classes and a failing dynamic_cast walks
    /// the class hierarchy); typeid for a component made elsewhere.
    template <typename T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T>) {
            if (c->typeId_ != 0) return c->typeId_ == detail::ComponentTypeId<T>() ? static_cast<T*>(c) : nullptr;
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    /// Depth first, this object first; only active objects unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& g) {
            if (!found) found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const GameObject& g) {
            for (T* t : g.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    /// This object first, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // --- messages ---
    /// Calls the named operation on every component of this object that has it. When none does,
    /// logs the error "SendMessage <name> has no receiver!" (unless requireReceiver is false).
    void SendMessage(std::string_view operation, bool requireReceiver = true);
    /// Same with one argument, converted to the kind the operation takes ("-720", -720.0f and
    /// -720 all reach an OnScroll(float) as -720). Each kind has its own overload so that an
    /// argument is never taken for the flag (a text or a number would convert to bool).
    void SendMessage(std::string_view operation, const std::string& arg, bool requireReceiver = true);
    void SendMessage(std::string_view operation, const char* arg, bool requireReceiver = true) {
        SendMessage(operation, std::string(arg ? arg : ""), requireReceiver);
    }
    void SendMessage(std::string_view operation, int arg, bool requireReceiver = true) {
        SendArgument(operation, OperationArgument{arg}, requireReceiver);
    }
    void SendMessage(std::string_view operation, float arg, bool requireReceiver = true) {
        SendArgument(operation, OperationArgument{arg}, requireReceiver);
    }
    /// SendMessage to this object and every descendant (active ones only).
    void BroadcastMessage(std::string_view operation, bool requireReceiver = true);

    // --- finding ---
    /// The first active object with this name in any loaded scene; a name containing '/' is a
    /// path from a root object ("Canvas/Panel/Button"). Null when none.
    static GameObject* Find(std::string_view name);
    /// Look-up by path whose head is found by name anywhere: "HUD/OilBar/Bar" is the descendant
    /// "OilBar/Bar" of the first object named "HUD" (at any depth, in creation order) that has
    /// one; "/Canvas/HUD" starts at a root object; a plain name is the first object of that name.
    /// Searches the loaded scenes and the kept (DontDestroyOnLoad) objects; inactive objects only
    /// with includeInactive (`FindByPath("PausePanel", true)` finds a hidden panel). Null when none.
    static GameObject* FindByPath(std::string_view path, bool includeInactive = false);
    /// The first active object with this tag; null when none.
    static GameObject* FindWithTag(std::string_view tag);
    static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    /// Every live object of every loaded scene in creation order (inactive ones on request).
    static std::vector<GameObject*> AllObjects(bool includeInactive = false);

private:
    friend class Engine;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject* obj);
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void SendArgument(std::string_view operation, const OperationArgument& arg, bool requireReceiver);
    template <typename F>
    bool VisitTree(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!isAlive()) return true;
        if (!f(*this)) return false;
        for (Transform* child : transform_->children())
            if (!child->gameObject().VisitTree(includeInactive, f)) return false;
        return true;
    }
    void UpdateActiveInHierarchy(bool parentActive);

    // What components read most (the active flags, the transform) first, beside Object's own.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    int layer_ = 0;
    int sceneHandle_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string name_;
    std::string tag_ = "Untagged";
};

/// Every live component of type T in the loaded scenes (on active objects unless includeInactive).
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* g : GameObject::AllObjects(includeInactive))
        for (T* t : g->GetComponents<T>()) out.push_back(t);
    return out;
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* g : GameObject::AllObjects(includeInactive))
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
}

/// Builds the template's object tree at the given pose (under parent when given). Awake and
/// OnEnable of its components run before this returns, Start before their first Update.
/// Returns the root, or null (with an error logged) when the template is null or builds nothing.
GameObject* Instantiate(const Template& templ, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Template& templ);
GameObject* Instantiate(const std::shared_ptr<Template>& templ, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Template>& templ);

/// Removes the object (and its children) at the end of the frame, or after `delay` seconds of
/// scaled time. From the call on, Ref<> handles to it read null. Null is ignored.
void Destroy(GameObject* obj, float delay = 0.0f);
/// Removes one component at the end of the frame (the Transform cannot be removed).
void Destroy(Component* component);
/// Keeps the object's whole tree (from its root) alive across scene loads.
void DontDestroyOnLoad(GameObject* obj);

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
