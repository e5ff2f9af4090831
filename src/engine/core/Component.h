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
// Operations callable by name (Invoke, SendMessage, bindings of scene files) are listed once per
// class by overriding Operations(); see OperationTable. Fields settable by name (scene files,
// scripted play) by overriding Fields(); see engine/core/FieldTable.h.

#include "engine/core/Object.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Collider;   // defined by engine/physics
class Collision;  // defined by engine/physics
class Coroutine;
class CoroutineHandle;
class Component;

/// Argument of a named operation: none, a text, an integer, a number or a flag.
enum class ArgKind { None, Text, Int, Float, Bool };
/// A value given to an operation (converted to the operation's own kind when called).
using OperationArgument = std::variant<std::monostate, std::string, int, float, bool>;

/// Named operations of one component class: members taking nothing, a text, an int, a float or a
/// bool. Write it once per class, inheriting the base table where the base has one:
///
///   const engine::OperationTable& Operations() const override {
///       static const auto table = engine::OperationTable::Of<GameManager>({
///           {"CloseBigInfo", &GameManager::CloseBigInfo},
///           {"SelectLevel", &GameManager::SelectLevel},     // void SelectLevel(int)
///           {"SetVolume", &GameManager::SetVolume},         // void SetVolume(float)
///       }, &Base::Operations());
///       return table;
///   }
///
/// A call converts its argument to the operation's kind: "16" or 16.0f to an int operation gives
/// 16, "true"/"1" to a bool one gives true, a number to a text one its text; no argument gives 0,
/// false or "". An argument that does not convert (a word to an int) logs an error and calls nothing.
class OperationTable {
public:
    using Fn = std::function<void(Component&, const OperationArgument&)>;

    template <typename T>
    struct Entry {
        Entry(const char* n, void (T::*m)()) : name(n), kind(ArgKind::None) {
            call = [m](Component& c, const OperationArgument&) { (static_cast<T&>(c).*m)(); };
        }
        Entry(const char* n, void (T::*m)(const std::string&)) : name(n), kind(ArgKind::Text) {
            call = [m](Component& c, const OperationArgument& a) { (static_cast<T&>(c).*m)(std::get<std::string>(a)); };
        }
        Entry(const char* n, void (T::*m)(int)) : name(n), kind(ArgKind::Int) {
            call = [m](Component& c, const OperationArgument& a) { (static_cast<T&>(c).*m)(std::get<int>(a)); };
        }
        Entry(const char* n, void (T::*m)(float)) : name(n), kind(ArgKind::Float) {
            call = [m](Component& c, const OperationArgument& a) { (static_cast<T&>(c).*m)(std::get<float>(a)); };
        }
        Entry(const char* n, void (T::*m)(bool)) : name(n), kind(ArgKind::Bool) {
            call = [m](Component& c, const OperationArgument& a) { (static_cast<T&>(c).*m)(std::get<bool>(a)); };
        }
        const char* name;
        ArgKind kind;
        Fn call;
    };

    OperationTable() = default;

    template <typename T>
    static OperationTable Of(std::initializer_list<Entry<T>> entries, const OperationTable* inherited = nullptr) {
        OperationTable t;
        if (inherited) t.ops_ = inherited->ops_;
        for (const Entry<T>& e : entries) t.ops_[e.name] = Op{e.kind, e.call};
        return t;
    }

    bool Has(std::string_view name) const { return ops_.find(std::string(name)) != ops_.end(); }
    /// The argument kind of an operation; empty when unknown.
    std::optional<ArgKind> ArgumentOf(std::string_view name) const;
    /// Every operation name, sorted.
    std::vector<std::string> Names() const;
    /// Calls the operation without argument (0, false or ""). False if unknown.
    bool Call(Component& c, std::string_view name) const;
    /// Calls the operation with a text, converted to its kind. False if unknown.
    bool Call(Component& c, std::string_view name, const std::string& arg) const;
    /// Calls the operation with a typed argument, converted to its kind. False if unknown.
    bool Call(Component& c, std::string_view name, const OperationArgument& arg) const;
    /// Converts `arg` to `kind` into `out`; returns an error text ("" when it converts).
    static std::string Convert(const OperationArgument& arg, ArgKind kind, OperationArgument& out);
    static const char* KindName(ArgKind kind);
    static const OperationTable& Empty();

private:
    struct Op {
        ArgKind kind;
        Fn call;
    };
    std::unordered_map<std::string, Op> ops_;
};

class FieldTable;

namespace detail {
/// A new small number for a component class (1, 2, …; 0 is never handed out).
std::uint32_t NextComponentTypeId() noexcept;
/// The number of component class T, handed out on first use: one compare of two integers tells
/// whether a component is exactly a T (see GameObject::As).
template <typename T>
std::uint32_t ComponentTypeId() noexcept {
    static const std::uint32_t id = NextComponentTypeId();
    return id;
}
}  // namespace detail

class Component : public Object {
private:
    // The state first, in the first cache line with the class's table and the object and
    // transform links (the flags fill the end of Object's last word): a hook call and a
    // transform() look-up need no other line of the component's base.
    friend class GameObject;
    friend class Engine;
    bool awoken_ = false;
    bool started_ = false;
    // Which hooks the class has of its own (false: it keeps Component's empty one).
    bool hasFixedUpdate_ : 1 = true;
    bool hasUpdate_ : 1 = true;
    bool hasLateUpdate_ : 1 = true;
    bool hasOnGUI_ : 1 = true;
    bool hasPrefetchFixedUpdate_ : 1 = true;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool startQueued_ = false;
    bool isTransform_ = false;
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    std::uint32_t slot_ = kNoSlot;  // place in the engine's callable flags, when in a hook list
    std::uint32_t typeId_ = 0;      // detail::ComponentTypeId of the exact class, set where it is made; 0: unknown
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, kept here: the hottest look-up of all

public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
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
    /// The class's fields readable and writable by name (scene files, scripted play); override to
    /// list them (see FieldTable in engine/core/FieldTable.h). The base has "enabled".
    virtual const FieldTable& Fields() const;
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
    /// Starts loading what FixedUpdate will read (engine/core/Prefetch.h): the fixed-step loop
    /// calls it a couple of components ahead, so that a component whose data lies in many places
    /// finds it arriving when its turn comes. Changes nothing; the base does nothing.
    virtual void PrefetchFixedUpdate() const {}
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
};

}  // namespace engine
