#pragma once
// FieldTable: the fields of one component class, readable and writable by name — by the scene and
// template loader (JSON values) and by scripted play (text). Written once per class, like the
// OperationTable, inheriting the base class's table:
//
//   const engine::FieldTable& Fields() const override {
//       static const auto table = engine::FieldTable::Of<GameManager>({
//           {"hitCount", &GameManager::hitCount},                          // int, float, bool, std::string
//           {"mode", &GameManager::mode, {"Easy", "Hard"}},                // enum by name (value = index)
//           {"tint", &GameManager::tint},                                  // Vector2/3/4, Color, Rect
//           {"tilt", &GameManager::tilt},                                  // Quaternion, as Euler degrees
//           {"icon", &GameManager::icon},                                  // std::shared_ptr<Sprite>: a resource path
//           {"LoadingScreen", &GameManager::LoadingScreen},                // GameObject* / Ref<GameObject>: "@path"
//           {"lTPosition", &GameManager::lTPosition},                      // std::array<Transform*, 10>: list of refs
//           {"volume", &Slider::value, &Slider::SetValue},                 // getter and setter (members or lambdas)
//           {"openModalFromGame", &MenuManager::openModalFromGame},        // class-wide static value (a pointer)
//           {"onClick", &Button::onClick},                                 // an event: bindings to operations
//       }, &Base::Fields());
//       return table;
//   }
//
// Value kinds and their JSON form (the text form of scripted play in brackets):
//   int, float            16, 0.5                        ("16", "0.5")
//   bool                  true / false                   ("true", "false", "1", "0")
//   std::string           "text"
//   enum                  "Hard" or its number 1
//   Vector2/3/4, Color    [x, y, z] / [r, g, b, a] (alpha 1 when left out)   ("1 2 3", "[1,2,3]")
//   Quaternion            Euler angles in degrees [x, y, z]
//   Rect, RectData        [x, y, w, h] / {"anchorMin": [..], "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}
//   resources             "Hud/gas" (loaded with Resources::Load of the member's type), null
//   references            "@Path": an object, or the component of the member's type on it; null.
//                         "@/Root/A" from a root object; "@A/B" head "A" found by name anywhere
//                         (see GameObject::FindByPath); "@." the component's own object,
//                         "@./A" and "@../A" relative to it.
//   lists                 std::vector<E> / std::array<E, N> of any of the above: [e0, e1, …]
//                         (an array takes at most N; the rest keep their value)
//   events                [{"target": "@Path", "class": "GameManager", "op": "SelectLevel", "arg": 16}, …]
//                         or {"tag": "GameManager", …} (looked up at each call); without "arg" a
//                         float/int/bool event passes its own value (a slider's value).
//
// References and events are written in the second pass of a load, once the whole tree exists.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

using Json = nlohmann::json;

enum class FieldKind {
    Int,
    Float,
    Bool,
    Text,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Color,
    Euler,
    Rect,
    RectData,
    Resource,
    ObjectRef,
    ComponentRef,
    List,
    Event,
    Custom
};
const char* FieldKindName(FieldKind kind);

/// What a field write needs besides the value: how reference paths are found.
struct FieldContext {
    /// The object of the component being written (for "@." paths).
    GameObject* self = nullptr;
    /// Finds the object of a reference path (the text after '@'); sets `error` when none.
    /// Unset: ResolveReference (the live scene, inactive objects included).
    std::function<GameObject*(std::string_view path, std::string& error)> resolve;
    /// Set by list fields on an error: where inside the value it lies ("/3").
    std::string where;

    GameObject* Resolve(std::string_view path, std::string& error) const;
};

/// One field of a class. `read` writes the JSON value; `write` sets it from a JSON value and
/// returns an error text ("" when set).
struct Field {
    std::string name;
    FieldKind kind = FieldKind::Custom;
    /// The value's type: "Sprite" for a resource, "Transform" for a reference, "int" …
    std::string typeName;
    /// For an enum, the names of its values 0, 1, …; for a list, its element's kind.
    std::vector<std::string> enumNames;
    FieldKind elementKind = FieldKind::Custom;
    /// For a fixed-length list, its length (0 = any length).
    std::size_t fixedLength = 0;
    /// References and events: written in the loader's second pass.
    bool deferred = false;
    /// A value to read only (state shown to scripted play); `write` refuses it, files leave it out.
    bool readOnly = false;
    std::function<void(const Component&, Json&)> read;
    std::function<std::string(Component&, const Json&, FieldContext&)> write;
};

// --- value codecs (internal; specialised per value type) ---
namespace fields {

std::string TypeNameOf(const std::type_info& t);            // "engine::Sprite" -> "Sprite"
std::string ObjectPath(const GameObject& g);                // "/Root/A/B"
std::string ResourcePathOf(const void* resource);           // "" when not a loaded resource
std::string ReadRefPath(const Json& j, std::string& path);  // "" = ok; empty path = null
std::string ReadEnum(const Json& j, const std::vector<std::string>& names, int& out);
void WriteEnum(int v, const std::vector<std::string>& names, Json& j);

std::string Read(const Json& j, bool& v);
std::string Read(const Json& j, long long& v, long long lo, long long hi);
std::string Read(const Json& j, double& v);
std::string Read(const Json& j, std::string& v);
std::string Read(const Json& j, Vector2& v);
std::string Read(const Json& j, Vector3& v);
std::string Read(const Json& j, Vector4& v);
std::string Read(const Json& j, Color& v);
std::string Read(const Json& j, Quaternion& v);
std::string Read(const Json& j, Rect& v);
std::string Read(const Json& j, RectData& v);
void Write(float v, Json& j);
void Write(const Vector2& v, Json& j);
void Write(const Vector3& v, Json& j);
void Write(const Vector4& v, Json& j);
void Write(const Color& v, Json& j);
void Write(const Quaternion& v, Json& j);
void Write(const Rect& v, Json& j);
void Write(const RectData& v, Json& j);

template <typename V, typename = void>
struct Codec;  // undefined: a field of a type no codec handles does not compile

template <typename E, typename = void>
struct IsEvent : std::false_type {};
template <typename E>
struct IsEvent<
    E, std::void_t<typename E::Listener, decltype(std::declval<E&>().AddListener(std::declval<typename E::Listener>())),
                   decltype(std::declval<const E&>().listenerCount())>> : std::true_type {};

template <typename V>
struct Codec<V, std::enable_if_t<std::is_same_v<V, bool>>> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static constexpr bool deferred = false;
    static std::string Type() { return "bool"; }
    static std::string Read(const Json& j, V& v, FieldContext&) { return fields::Read(j, v); }
    static void Write(const V& v, Json& j) { j = v; }
};

template <typename V>
struct Codec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static constexpr bool deferred = false;
    static std::string Type() { return "int"; }
    static std::string Read(const Json& j, V& v, FieldContext&) {
        long long x = 0;
        auto lo = static_cast<long long>(std::numeric_limits<V>::min());
        auto hi = std::numeric_limits<V>::max() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                      ? std::numeric_limits<long long>::max()
                      : static_cast<long long>(std::numeric_limits<V>::max());
        std::string e = fields::Read(j, x, lo, hi);
        if (e.empty()) v = static_cast<V>(x);
        return e;
    }
    static void Write(const V& v, Json& j) { j = v; }
};

template <typename V>
struct Codec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static constexpr FieldKind kind = FieldKind::Float;
    static constexpr bool deferred = false;
    static std::string Type() { return "float"; }
    static std::string Read(const Json& j, V& v, FieldContext&) {
        double x = 0;
        std::string e = fields::Read(j, x);
        if (e.empty()) v = static_cast<V>(x);
        return e;
    }
    static void Write(const V& v, Json& j) { fields::Write(static_cast<float>(v), j); }
};

template <typename V>
struct Codec<V, std::enable_if_t<std::is_enum_v<V>>> {  // an enum without names: its number
    static constexpr FieldKind kind = FieldKind::Int;
    static constexpr bool deferred = false;
    static std::string Type() { return "int"; }
    static std::string Read(const Json& j, V& v, FieldContext&) {
        long long x = 0;
        std::string e = fields::Read(j, x, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        if (e.empty()) v = static_cast<V>(x);
        return e;
    }
    static void Write(const V& v, Json& j) { j = static_cast<long long>(v); }
};

/// Plain values with a Read/Write overload above.
template <typename V, FieldKind K>
struct PlainCodec {
    static constexpr FieldKind kind = K;
    static constexpr bool deferred = false;
    static std::string Type() { return FieldKindName(K); }
    static std::string Read(const Json& j, V& v, FieldContext&) { return fields::Read(j, v); }
    static void Write(const V& v, Json& j) {
        if constexpr (std::is_same_v<V, std::string>)
            j = v;
        else
            fields::Write(v, j);
    }
};
template <>
struct Codec<std::string> : PlainCodec<std::string, FieldKind::Text> {};
template <>
struct Codec<Vector2> : PlainCodec<Vector2, FieldKind::Vector2> {};
template <>
struct Codec<Vector3> : PlainCodec<Vector3, FieldKind::Vector3> {};
template <>
struct Codec<Vector4> : PlainCodec<Vector4, FieldKind::Vector4> {};
template <>
struct Codec<Color> : PlainCodec<Color, FieldKind::Color> {};
template <>
struct Codec<Quaternion> : PlainCodec<Quaternion, FieldKind::Euler> {};
template <>
struct Codec<Rect> : PlainCodec<Rect, FieldKind::Rect> {};
template <>
struct Codec<RectData> : PlainCodec<RectData, FieldKind::RectData> {};

/// A resource by path, loaded through Resources::Load<R>.
template <typename R>
struct Codec<std::shared_ptr<R>> {
    static constexpr FieldKind kind = FieldKind::Resource;
    static constexpr bool deferred = false;
    static std::string Type() { return TypeNameOf(typeid(R)); }
    static std::string Read(const Json& j, std::shared_ptr<R>& v, FieldContext&) {
        if (j.is_null()) {
            v.reset();
            return {};
        }
        if (!j.is_string()) return "expected a resource path (a string) or null";
        std::string path = j.get<std::string>();
        if (path.empty()) {
            v.reset();
            return {};
        }
        auto r = Resources::TryLoad<R>(path);
        if (!r) return "resource '" + path + "' (" + Type() + ") not found";
        v = std::move(r);
        return {};
    }
    static void Write(const std::shared_ptr<R>& v, Json& j) {
        if (!v) {
            j = nullptr;
            return;
        }
        std::string p = ResourcePathOf(v.get());
        if (p.empty())
            j = "<unnamed " + Type() + ">";
        else
            j = p;
    }
};

/// A reference to an object, or to the component of type C on the object found.
template <typename C>
struct RefCodec {
    static constexpr bool isObject = std::is_same_v<C, GameObject>;
    static constexpr FieldKind kind = isObject ? FieldKind::ObjectRef : FieldKind::ComponentRef;
    static constexpr bool deferred = true;
    static std::string Type() { return isObject ? "GameObject" : TypeNameOf(typeid(C)); }
    static std::string Resolve(const Json& j, C*& out, FieldContext& ctx) {
        std::string path;
        std::string e = ReadRefPath(j, path);
        if (!e.empty()) return e;
        if (path.empty()) {
            out = nullptr;
            return {};
        }
        GameObject* g = ctx.Resolve(path, e);
        if (!g) return e;
        if constexpr (isObject) {
            out = g;
        } else {
            C* c = g->GetComponent<C>();
            if (!c) return "'" + ObjectPath(*g) + "' has no " + Type();
            out = c;
        }
        return {};
    }
    static void WriteOf(const C* c, Json& j) {
        if (!c) {
            j = nullptr;
            return;
        }
        if constexpr (isObject)
            j = "@" + ObjectPath(*c);
        else
            j = "@" + ObjectPath(c->gameObject());
    }
};
template <typename C>
struct Codec<C*, std::enable_if_t<std::is_base_of_v<Object, C>>> : RefCodec<C> {
    static std::string Read(const Json& j, C*& v, FieldContext& ctx) { return RefCodec<C>::Resolve(j, v, ctx); }
    static void Write(C* const& v, Json& j) { RefCodec<C>::WriteOf(v, j); }
};
template <typename C>
struct Codec<Ref<C>> : RefCodec<C> {
    static std::string Read(const Json& j, Ref<C>& v, FieldContext& ctx) {
        C* p = nullptr;
        std::string e = RefCodec<C>::Resolve(j, p, ctx);
        if (e.empty()) v = Ref<C>(p);
        return e;
    }
    static void Write(const Ref<C>& v, Json& j) { RefCodec<C>::WriteOf(v.get(), j); }
};

std::string ExpectArray(const Json& j, std::size_t maxLength);
template <typename E>
struct ListCodecBase {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldKind elementKind = Codec<E>::kind;
    static constexpr bool deferred = Codec<E>::deferred;
    static std::string Type() { return "list of " + Codec<E>::Type(); }
    static std::string ReadAt(const Json& j, std::size_t i, E& e, FieldContext& ctx) {
        std::string err = Codec<E>::Read(j[i], e, ctx);
        if (!err.empty()) ctx.where = "/" + std::to_string(i) + ctx.where;
        return err;
    }
};
template <typename E>
struct Codec<std::vector<E>> : ListCodecBase<E> {
    static constexpr std::size_t length = 0;
    static std::string Read(const Json& j, std::vector<E>& v, FieldContext& ctx) {
        std::string err = ExpectArray(j, 0);
        if (!err.empty()) return err;
        std::vector<E> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            if (err = ListCodecBase<E>::ReadAt(j, i, out[i], ctx); !err.empty()) return err;
        v = std::move(out);
        return {};
    }
    static void Write(const std::vector<E>& v, Json& j) {
        j = Json::array();
        for (const E& e : v) {
            Json x;
            Codec<E>::Write(e, x);
            j.push_back(std::move(x));
        }
    }
};
template <typename E, std::size_t N>
struct Codec<std::array<E, N>> : ListCodecBase<E> {
    static constexpr std::size_t length = N;
    static std::string Read(const Json& j, std::array<E, N>& v, FieldContext& ctx) {
        std::string err = ExpectArray(j, N);
        if (!err.empty()) return err;
        std::array<E, N> out = v;
        for (std::size_t i = 0; i < j.size(); ++i)
            if (err = ListCodecBase<E>::ReadAt(j, i, out[i], ctx); !err.empty()) return err;
        v = std::move(out);
        return {};
    }
    static void Write(const std::array<E, N>& v, Json& j) {
        j = Json::array();
        for (const E& e : v) {
            Json x;
            Codec<E>::Write(e, x);
            j.push_back(std::move(x));
        }
    }
};

template <typename V>
constexpr std::size_t FixedLength() {
    if constexpr (requires { Codec<V>::length; })
        return Codec<V>::length;
    else
        return 0;
}
template <typename V>
constexpr FieldKind ElementKind() {
    if constexpr (requires { Codec<V>::elementKind; })
        return Codec<V>::elementKind;
    else
        return FieldKind::Custom;
}

/// A listener bound by a scene file: calls an operation with the binding's argument or, when it
/// has none, with the event's own value.
using BoundCall = std::function<void(const OperationArgument& eventValue)>;

inline OperationArgument EventValue() { return std::monostate{}; }
template <typename A>
OperationArgument EventValue(A&& a) {
    using V = std::decay_t<A>;
    if constexpr (std::is_same_v<V, bool>)
        return a;
    else if constexpr (std::is_integral_v<V>)
        return static_cast<int>(a);
    else if constexpr (std::is_floating_point_v<V>)
        return static_cast<float>(a);
    else if constexpr (std::is_convertible_v<V, std::string>)
        return std::string(a);
    else
        return std::monostate{};
}
template <typename A, typename B, typename... More>
OperationArgument EventValue(A&&, B&&, More&&...) {
    return std::monostate{};
}

}  // namespace fields

/// Parses one binding {"target": "@Path" | "tag": "T", "class": "C", "op": "Name", "arg": …} into
/// a call (checked against the target's operations when the target is found now). Returns the
/// error text, "" when bound. For widgets whose events are not a plain member (EventTrigger).
std::string ParseBinding(const Json& binding, FieldContext& ctx, fields::BoundCall& out);
/// Every binding of an array (or the one binding object) of `j`.
std::string ParseBindings(const Json& j, FieldContext& ctx, std::vector<fields::BoundCall>& out);

/// Finds a reference path (the text after '@') in the live scene: "." / "./A" / "../A" from
/// `self`, "/Root/A" from a root object, else GameObject::FindByPath (inactive objects included).
GameObject* ResolveReference(std::string_view path, GameObject* self, std::string& error);

class FieldTable {
public:
    template <typename T>
    struct Entry {
        Field field;

        /// A data member of T (or of a base of T).
        template <typename V, typename B>
        requires(std::is_base_of_v<B, T> && !std::is_function_v<V>) Entry(const char* name, V B::*member) {
            if constexpr (fields::IsEvent<V>::value) {
                field = EventField(name, [member](Component& c) -> V& { return static_cast<T&>(c).*member; });
            } else {
                field = ValueField<V>(
                    name, [member](const Component& c) -> V { return static_cast<const T&>(c).*member; },
                    [member](Component& c, V&& v) { static_cast<T&>(c).*member = std::move(v); });
            }
        }
        /// An enum member, by name (value i is names[i]).
        template <typename V, typename B>
        requires(std::is_base_of_v<B, T>&& std::is_enum_v<V>)
            Entry(const char* name, V B::*member, std::initializer_list<const char*> names) {
            field = EnumField(
                name, names,
                [member](const Component& c) { return static_cast<int>(static_cast<const T&>(c).*member); },
                [member](Component& c, int v) { static_cast<T&>(c).*member = static_cast<V>(v); });
        }
        /// A getter and a setter: member functions of T (`&Slider::maxValue, &Slider::SetMaxValue`)
        /// or callables taking `const T&` and `(T&, value)`.
        template <typename G, typename S>
        requires std::is_invocable_v<G, const T&> Entry(const char* name, G getter, S setter) {
            using V = std::decay_t<std::invoke_result_t<G, const T&>>;
            field = ValueField<V>(
                name, [getter](const Component& c) -> V { return std::invoke(getter, static_cast<const T&>(c)); },
                [setter](Component& c, V&& v) { std::invoke(setter, static_cast<T&>(c), std::move(v)); });
        }
        /// An enum through a getter and a setter, by name.
        template <typename G, typename S>
        requires std::is_invocable_v<G, const T&> Entry(const char* name, G getter, S setter,
                                                        std::initializer_list<const char*> names) {
            using V = std::decay_t<std::invoke_result_t<G, const T&>>;
            field = EnumField(
                name, names,
                [getter](const Component& c) {
                    return static_cast<int>(std::invoke(getter, static_cast<const T&>(c)));
                },
                [setter](Component& c, int v) { std::invoke(setter, static_cast<T&>(c), static_cast<V>(v)); });
        }
        /// A class-wide (static) value: `&MenuManager::openModalFromGame`.
        template <typename V>
        requires(!std::is_function_v<V>) Entry(const char* name, V* value) {
            field = ValueField<V>(
                name, [value](const Component&) -> V { return *value; },
                [value](Component&, V&& v) { *value = std::move(v); });
        }
        /// Anything else: a field written by hand (kind, JSON read and write).
        explicit Entry(Field f) : field(std::move(f)) {}

        /// A value that can only be read (`&KzVehicleController::speed` of a getter, or a lambda
        /// taking `const T&`): writing it is refused with "<Class>.<name> is read-only".
        template <typename G>
        requires std::is_invocable_v<G, const T&>
        static Entry ReadOnly(const char* name, G getter) {
            using V = std::decay_t<std::invoke_result_t<G, const T&>>;
            Entry e(name, getter, [](T&, V&&) {});
            e.field.readOnly = true;
            e.field.write = [](Component&, const Json&, FieldContext&) {
                return std::string("the field is read-only");
            };
            return e;
        }
    };

    FieldTable() = default;

    template <typename T>
    static FieldTable Of(std::initializer_list<Entry<T>> entries, const FieldTable* inherited = nullptr) {
        FieldTable t;
        if (inherited) t.fields_ = inherited->fields_;
        for (const Entry<T>& e : entries) t.Add(e.field);
        return t;
    }

    /// The field of that name, null when none.
    const Field* Find(std::string_view name) const;
    /// In the order written, the inherited ones first.
    const std::vector<Field>& fields() const { return fields_; }
    static const FieldTable& Empty();

    // --- by name, through the component's own table (c.Fields()) ---
    /// The value as text: numbers as written ("0.5"), flags "true"/"false", enums by name, texts
    /// as they are, resources by path, references "@/Root/A/B" or "null", vectors and lists as
    /// JSON ("[1,2,3]"). Empty when the class has no such field.
    static std::optional<std::string> Get(const Component& c, std::string_view name);
    /// Sets the value from text (the forms of Get; vectors also "1 2 3"; flags also 1/0; enums
    /// by name or number; references with or without '@', found in the live scene). Returns ""
    /// when set, else the error ("GameManager has no field 'x'", "'abc' is not a number" …).
    static std::string Set(Component& c, std::string_view name, std::string_view text);
    /// The same with JSON values (the loader's form).
    static std::optional<Json> GetJson(const Component& c, std::string_view name);
    static std::string SetJson(Component& c, std::string_view name, const Json& value, FieldContext& ctx);
    /// The JSON value a text stands for in a field of this kind (as Set reads it).
    static Json TextToJson(const Field& f, std::string_view text);
    static std::string JsonToText(const Json& j);

private:
    void Add(const Field& f);

    template <typename V, typename Get, typename SetFn>
    static Field ValueField(const char* name, Get get, SetFn set) {
        using C = fields::Codec<V>;
        Field f;
        f.name = name;
        f.kind = C::kind;
        f.typeName = C::Type();
        f.deferred = C::deferred;
        f.fixedLength = fields::FixedLength<V>();
        f.elementKind = fields::ElementKind<V>();
        f.read = [get](const Component& c, Json& j) { C::Write(get(c), j); };
        f.write = [get, set](Component& c, const Json& j, FieldContext& ctx) -> std::string {
            V v = get(c);
            std::string e = C::Read(j, v, ctx);
            if (e.empty()) set(c, std::move(v));
            return e;
        };
        return f;
    }

    template <typename Get, typename SetFn>
    static Field EnumField(const char* name, std::initializer_list<const char*> names, Get get, SetFn set) {
        Field f;
        f.name = name;
        f.kind = FieldKind::Enum;
        f.typeName = "enum";
        for (const char* n : names) f.enumNames.emplace_back(n);
        auto shared = std::make_shared<std::vector<std::string>>(f.enumNames);
        f.read = [get, shared](const Component& c, Json& j) { fields::WriteEnum(get(c), *shared, j); };
        f.write = [set, shared](Component& c, const Json& j, FieldContext&) -> std::string {
            int v = 0;
            std::string e = fields::ReadEnum(j, *shared, v);
            if (e.empty()) set(c, v);
            return e;
        };
        return f;
    }

    template <typename Access>
    static Field EventField(const char* name, Access access) {
        Field f;
        f.name = name;
        f.kind = FieldKind::Event;
        f.typeName = "event";
        f.deferred = true;
        f.read = [access](const Component& c, Json& j) { j = access(const_cast<Component&>(c)).listenerCount(); };
        f.write = [access](Component& c, const Json& j, FieldContext& ctx) -> std::string {
            std::vector<fields::BoundCall> calls;
            std::string e = ParseBindings(j, ctx, calls);
            if (!e.empty()) return e;
            auto& event = access(c);
            for (auto& call : calls) event.AddListener([call](auto&&... args) { call(fields::EventValue(args...)); });
            return {};
        };
        return f;
    }

    std::vector<Field> fields_;
};

}  // namespace engine
