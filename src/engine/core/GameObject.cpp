/*
 * Builds game objects with their component lists, passes active-state changes and named messages
 * down to components, and finds objects by name, path or tag. The Engine holds the object list
 * that the searches walk, and it registers, activates and removes what this code hands to it. Each
 * object caches activeInHierarchy_, which SetActive recomputes down the subtree and the searches
 * read instead of climbing the parents. Searches return nothing when no Engine exists, while
 * creation and removal go through Engine::Current().
 */
#include "engine/core/GameObject.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

// The Transform is wired up by hand instead of through Attach, so it is neither registered nor
// activated here; the awoken and started flags are preset to match. Its typeId_ is set here too,
// because AddComponent refuses a Transform.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->transform_ = t.get();
    t->isTransform_ = true;
    t->typeId_ = detail::ComponentTypeId<Transform>();
    t->awoken_ = true;
    t->started_ = true;
    components_.push_back(std::move(t));
}

// The constructor puts the Transform at index 0, so popping from the back keeps transform_ valid
// while the other components' destructors run.
GameObject::~GameObject() {
    // Components go in reverse order of adding; the Transform last.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("SetLayer: layer {} of '{}' is outside 0..31; the layer stays {}", layer, name_, layer_);
        return;
    }
    layer_ = layer;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Both back pointers must be in place before ActivateComponent, since the hooks it may run can
    // reach the object and its Transform through them.
    ref.gameObject_ = this;
    ref.transform_ = transform_;
    components_.push_back(std::move(c));
    Engine& e = Engine::Current();
    e.RegisterComponent(ref);
    e.ActivateComponent(ref);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    // A root has no parent to hide it, so it counts as having an active one.
    UpdateActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    if (now != activeInHierarchy_) {
        // The flag changes before any hook runs, so a hook that reads activeInHierarchy() sees the
        // new state.
        activeInHierarchy_ = now;
        Engine* e = Engine::CurrentOrNull();
        // Every component is refreshed, the Transform included, before the first hook below is
        // called.
        if (e)
            for (const auto& c : components_) e->RefreshCallable(*c);
        if (e && isAlive()) {
            // Index loop: a hook may add components.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                Component& c = *components_[i];
                if (c.isTransform_ || !c.isAlive()) continue;
                if (now) {
                    e->ActivateComponent(c);
                } else {
                    e->DeactivateComponent(c);
                    e->StopCoroutinesOf(&c);
                }
            }
        }
    }
    // Children are visited even when this object's state did not change; one whose own state also
    // stays the same runs no hooks. The member is passed rather than `now`, because a hook may
    // have called SetActive in the meantime.
    for (std::size_t i = 0; i < transform_->children().size(); ++i)
        transform_->children()[i]->gameObject().UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SendMessage(std::string_view operation, bool requireReceiver) {
    bool any = false;
    // Going by index with the size read again each round keeps the loop valid if an operation adds
    // components; those are then reached as well.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.isAlive()) continue;
        bool called = false;
        Engine::Guarded(c, "SendMessage", [&] { called = c.Operations().Call(c, operation); });
        if (called) any = true;
    }
    if (!any && requireReceiver) Debug::LogError("SendMessage {} has no receiver!", operation);
}

void GameObject::SendMessage(std::string_view operation, const std::string& arg, bool requireReceiver) {
    SendArgument(operation, OperationArgument{arg}, requireReceiver);
}

// Shared end of the SendMessage overloads that carry an argument. One live component that takes
// the operation is enough to suppress the error.
void GameObject::SendArgument(std::string_view operation, const OperationArgument& arg, bool requireReceiver) {
    bool any = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.isAlive()) continue;
        bool called = false;
        Engine::Guarded(c, "SendMessage", [&] { called = c.Operations().Call(c, operation, arg); });
        if (called) any = true;
    }
    if (!any && requireReceiver) Debug::LogError("SendMessage {} has no receiver!", operation);
}

void GameObject::BroadcastMessage(std::string_view operation, bool requireReceiver) {
    bool any = false;
    // The objects are collected before anything is called, so an operation that reparents or
    // creates objects does not disturb the walk. An inactive starting object gives an empty list
    // and therefore counts as having no receiver.
    std::vector<GameObject*> tree;
    VisitTree(false, [&](const GameObject& g) {
        tree.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (GameObject* g : tree) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (!c.isAlive()) continue;
            bool called = false;
            Engine::Guarded(c, "BroadcastMessage", [&] { called = c.Operations().Call(c, operation); });
            if (called) any = true;
        }
    }
    if (!any && requireReceiver) Debug::LogError("BroadcastMessage {} has no receiver!", operation);
}

std::vector<GameObject*> GameObject::AllObjects(bool includeInactive) {
    std::vector<GameObject*> out;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return out;
    out.reserve(e->objects_.size());
    for (const auto& g : e->objects_)
        if (g->isAlive() && (includeInactive || g->activeInHierarchy_)) out.push_back(g.get());
    return out;
}

GameObject* GameObject::Find(std::string_view name) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    if (name.find('/') != std::string_view::npos) {
        // A path from a root object.
        std::string_view path = name;
        if (path.front() == '/') path.remove_prefix(1);
        std::size_t slash = path.find('/');
        // "Canvas/Panel/Button" gives rootName "Canvas" and rest "Panel/Button". Several roots may
        // share a name, so a root without an active match does not end the search.
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (const auto& g : e->objects_) {
            if (!g->isAlive() || g->transform_->parent() || g->name_ != rootName) continue;
            Transform* t = g->transform_->Find(rest);
            if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
        return nullptr;
    }
    for (const auto& g : e->objects_)
        if (g->isAlive() && g->activeInHierarchy_ && g->name_ == name) return g.get();
    return nullptr;
}

GameObject* GameObject::FindByPath(std::string_view path, bool includeInactive) {
    Engine* e = Engine::CurrentOrNull();
    if (!e || path.empty()) return nullptr;
    // Only a leading '/' ties the head to a root: "/Canvas/HUD" gives head "Canvas" and rest
    // "HUD", and a Canvas that has a parent is passed over.
    bool fromRoot = path.front() == '/';
    if (fromRoot) path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // A path such as "/" leaves no head to look for.
    if (head.empty()) return nullptr;
    for (std::size_t i = 0; i < e->objects_.size(); ++i) {
        GameObject* g = e->objects_[i].get();
        if (!g->isAlive() || g->name_ != head) continue;
        if (fromRoot && g->transform_->parent()) continue;
        // A plain name stands for the object itself, so no child look-up is made. An inactive
        // result is skipped unless asked for, and later objects of the same name still get their
        // turn.
        Transform* t = rest.empty() ? g->transform_ : g->transform_->Find(rest);
        if (t && (includeInactive || t->gameObject().activeInHierarchy())) return &t->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    for (const auto& g : e->objects_)
        if (g->isAlive() && g->activeInHierarchy_ && g->tag_ == tag) return g.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* g : AllObjects(false))
        if (g->tag_ == tag) out.push_back(g);
    return out;
}

// --- free functions ---

GameObject* Instantiate(const Template& templ, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    Engine& e = Engine::Current();
    if (!templ.valid()) {
        Debug::LogError("Instantiate: the template '{}' has no builder", templ.name());
        return nullptr;
    }
    // Parent and pose are set between DeferAwake and ResumeAwake, so that Awake finds the tree
    // complete and in place. ResumeAwake must run even when Build returned null, or the deferral
    // would stay open.
    e.DeferAwake();
    GameObject* root = templ.Build();
    if (root) {
        if (parent) root->transform().SetParent(parent, false);
        // Set after parenting, so the requested pose is the last one written.
        root->transform().SetPositionAndRotation(position, rotation);
    }
    e.ResumeAwake();
    if (!root) Debug::LogError("Instantiate: the template '{}' built nothing", templ.name());
    return root;
}

GameObject* Instantiate(const Template& templ) { return Instantiate(templ, Vector3::zero(), Quaternion::identity()); }

GameObject* Instantiate(const std::shared_ptr<Template>& templ, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!templ) {
        Debug::LogError("Instantiate: the template is null (not loaded)");
        return nullptr;
    }
    return Instantiate(*templ, position, rotation, parent);
}

GameObject* Instantiate(const std::shared_ptr<Template>& templ) {
    return Instantiate(templ, Vector3::zero(), Quaternion::identity());
}

void Destroy(GameObject* obj, float delay) {
    if (!obj || !obj->isAlive()) return;
    Engine& e = Engine::Current();
    if (delay > 0.0f) {
        // The object stays alive until the time is reached: at time 10 with delay 2.5 the entry is
        // due at 12.5. Holding a Ref lets the entry read null if the object is destroyed earlier.
        // A zero or negative delay takes the immediate route below.
        e.delayedDestroys_.emplace_back(Ref<GameObject>(obj), e.time_.time + delay);
        return;
    }
    e.RequestDestroy(*obj);
}

void Destroy(Component* component) {
    if (!component || !component->isAlive()) return;
    // transform_ is a raw pointer that the object and its components use without a null check, so
    // the Transform must last as long as its object.
    if (dynamic_cast<Transform*>(component)) {
        Debug::LogError("Destroy: the Transform of '{}' cannot be removed; destroy the object instead",
                        component->name());
        return;
    }
    Engine::Current().RequestDestroy(*component);
}

void DontDestroyOnLoad(GameObject* obj) {
    if (!obj || !obj->isAlive()) return;
    // Starting at the root means that a call on any child marks the whole tree, inactive objects
    // included.
    Transform& root = obj->transform().root();
    std::vector<Transform*> stack{&root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().sceneHandle_ = 1;
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

}  // namespace engine
