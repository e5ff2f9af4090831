#pragma once
// Component: behaviour attached to a GameObject. The engine calls its hooks in the frame order
// written down in engine/platform/FrameLoop.h:
//   Awake      once, when the object is first active (before AddComponent/Instantiate returns)
//   OnEnable   each time the component becomes enabled and its object active in the hierarchy
//   Start      once, before the component's first Update (in the frame after it was added)
//   FixedUpdate, Update, LateUpdate   each fixed step / frame while enabled and active
//   OnGUI      in the overlay pass of rendering (order 200)
//   OnDisable  each time it stops being enabled-and-active (also before OnDestroy)
//   OnDestroy  once, when the object or component is removed (only if Awake ran)
// Operations callable by name (Invoke, SendMessage) are listed once per class by overriding
// Operations(); see OperationTable.

#include "engine/core/Object.h"

#include <coroutine>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class GameObject;
class Transform;
class Collider;   // defined by engine/physics
class Collision;  // defined by engine/physics
class Coroutine;
class CoroutineHandle;
class Component;

/// Named operations of one component class: void() or void(const std::string&) members.
/// Write it once per class, inheriting the base table where the base has one:
///
///   const engine::OperationTable& Operations() const override {
///       static const auto table = engine::OperationTable::Of<GameManager>({
///           {"CloseBigInfo", &GameManager::CloseBigInfo},
///           {"WinPhase2", &GameManager::WinPhase2},
///       });
///       return table;
///   }
class OperationTable {
public:
    using Plain = std::function<void(Component&)>;
    using WithText = std::function<void(Component&, const std::string&)>;

    template <typename T>
    struct Entry {
        Entry(const char* n, void (T::*m)()) : name(n), plain(m) {}
        Entry(const char* n, void (T::*m)(const std::string&)) : name(n), text(m) {}
        const char* name;
        void (T::*plain)() = nullptr;
        void (T::*text)(const std::string&) = nullptr;
    };

    OperationTable() = default;

    template <typename T>
    static OperationTable Of(std::initializer_list<Entry<T>> entries, const OperationTable* inherited = nullptr) {
        OperationTable t;
        if (inherited) t.ops_ = inherited->ops_;
        for (const Entry<T>& e : entries) {
            Op op;
            if (e.plain) {
                auto m = e.plain;
                op.plain = [m](Component& c) { (static_cast<T&>(c).*m)(); };
            } else {
                auto m = e.text;
                op.text = [m](Component& c, const std::string& s) { (static_cast<T&>(c).*m)(s); };
            }
            t.ops_[e.name] = std::move(op);
        }
        return t;
    }

    bool Has(std::string_view name) const { return ops_.find(std::string(name)) != ops_.end(); }
    /// Calls the operation; a text operation called without argument gets "". False if unknown.
    bool Call(Component& c, std::string_view name) const;
    /// Calls the operation with a text; a plain operation ignores it. False if unknown.
    bool Call(Component& c, std::string_view name, const std::string& arg) const;
    static const OperationTable& Empty();

private:
    struct Op {
        Plain plain;
        WithText text;
    };
    std::unordered_map<std::string, Op> ops_;
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    /// The owning object's name.
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    /// Enabled flag, readable and assignable like a field: `if (c.enabled) …; c.enabled = false;`.
    /// Changing it calls OnEnable / OnDisable when the object is active.
    class EnabledFlag {
    public:
        explicit EnabledFlag(Component& owner) : owner_(owner) {}
        EnabledFlag(const EnabledFlag&) = delete;
        operator bool() const { return value_; }
        bool operator()() const { return value_; }
        EnabledFlag& operator=(bool v);
        /// `a.enabled = b.enabled` copies the value (with its hooks), not the owner.
        EnabledFlag& operator=(const EnabledFlag& o) { return *this = o.value_; }

    private:
        friend class Component;
        friend class Engine;
        Component& owner_;
        bool value_ = true;
    };
    EnabledFlag enabled{*this};
    void SetEnabled(bool v) { enabled = v; }
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // --- operations by name ---
    /// The class's named operations; override to list them (see OperationTable).
    virtual const OperationTable& Operations() const { return OperationTable::Empty(); }
    /// Runs the named operation after `delay` seconds of scaled game time, in the invoke phase of
    /// the frame. An unknown name is logged as an error and nothing is scheduled.
    void Invoke(std::string_view operation, float delay);
    /// Runs the operation after `delay`, then every `repeatRate` seconds (scaled).
    void InvokeRepeating(std::string_view operation, float delay, float repeatRate);
    /// Cancels the pending invokes of this operation on this component.
    void CancelInvoke(std::string_view operation);
    /// Cancels every pending invoke of this component.
    void CancelInvoke();
    bool IsInvoking(std::string_view operation) const;
    bool IsInvoking() const;

    // --- coroutines ---
    /// Starts a coroutine owned by this component: it runs at once up to its first co_await, and
    /// stops when the component's object is destroyed or deactivated.
    CoroutineHandle StartCoroutine(Coroutine&& routine);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

    // --- lifecycle hooks ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}

    /// Lifecycle state, for systems and tests.
    bool hasAwoken() const { return awoken_; }
    bool hasStarted() const { return started_; }

    // Component lookups on the owning object (see GameObject).
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool startQueued_ = false;
    bool isTransform_ = false;
};

}  // namespace engine
