/*
 * Converts component fields to JSON or text and back by name, and turns the JSON of event bindings
 * into callable functions. SetJson finds the field in the component's table and runs its writer,
 * which reports failure as a non-empty string; Set first turns text into JSON by the field's kind.
 * GetJson and Get go the other way. The Read overloads leave their target untouched on error.
 * Messages gain context on the way up: the inner function says what is wrong, ParseBindings adds
 * the list position to FieldContext::where, and SetJson puts the class and field name in front.
 */
#include "engine/core/FieldTable.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

#include <cxxabi.h>

#include <cctype>
#include <cfloat>
#include <cstdlib>

namespace engine {

// The switch has no default, so a compiler can warn when a new kind lacks a name; "?" is left for
// values outside the enum.
const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::Bool: return "bool";
        case FieldKind::Text: return "string";
        case FieldKind::Enum: return "enum";
        case FieldKind::Vector2: return "Vector2";
        case FieldKind::Vector3: return "Vector3";
        case FieldKind::Vector4: return "Vector4";
        case FieldKind::Color: return "Color";
        case FieldKind::Euler: return "Euler angles";
        case FieldKind::Rect: return "Rect";
        case FieldKind::RectData: return "rect data";
        case FieldKind::Resource: return "resource";
        case FieldKind::ObjectRef: return "object reference";
        case FieldKind::ComponentRef: return "component reference";
        case FieldKind::List: return "list";
        case FieldKind::Event: return "event";
        case FieldKind::Custom: return "custom";
    }
    return "?";
}

// A resolve callback, when set, replaces the standard lookup completely: relative paths and the
// error text are then its job too.
GameObject* FieldContext::Resolve(std::string_view path, std::string& error) const {
    if (resolve) return resolve(path, error);
    return ResolveReference(path, self, error);
}

GameObject* ResolveReference(std::string_view path, GameObject* self, std::string& error) {
    // Only a whole first part of "." or ".." makes a path relative; a name such as "..x" goes to
    // the lookup from the scene's objects below.
    if (path == "." || path.starts_with("./") || path == ".." || path.starts_with("../")) {
        if (!self) {
            error = "relative path '@" + std::string(path) + "' has no object to start from";
            return nullptr;
        }
        Transform* t = &self->transform();
        std::string_view rest = path;
        // Takes one part per round. From /Room/Lamp, "../Door/Handle" goes up to Room, then to its
        // child Door, then to Handle. Going above a root, or a name that is not found, leaves t
        // null and ends the walk.
        while (!rest.empty()) {
            std::size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            if (part == ".") continue;
            if (part == "..") {
                t = t->parent();
                if (!t) break;
                continue;
            }
            t = t->Find(part);
            if (!t) break;
        }
        if (!t) {
            // Callers pass the path without its "@" (ReadRefPath strips it), so the message puts
            // it back to match what the user wrote.
            error = "no object at '@" + std::string(path) + "' from '" + fields::ObjectPath(*self) + "'";
            return nullptr;
        }
        return &t->gameObject();
    }
    GameObject* g = GameObject::FindByPath(path, true);
    if (!g) error = "no object at '@" + std::string(path) + "'";
    return g;
}

namespace fields {

std::string TypeNameOf(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    // When demangling fails, the raw name from type_info is used, so the result is still usable in
    // a message.
    std::string out = (status == 0 && d) ? d : t.name();
    // __cxa_demangle allocates its result with malloc, so it must go back through free; on failure
    // d is null, which free accepts.
    std::free(d);
    // "engine::Light" becomes "Light". A template name is kept whole, because its last "::" may
    // lie inside the arguments: "Box<engine::Light>" would be cut to "Light>".
    if (out.find('<') == std::string::npos)
        if (auto colon = out.rfind("::"); colon != std::string::npos) out = out.substr(colon + 2);
    return out;
}

std::string ObjectPath(const GameObject& g) {
    std::string path;
    // Walks from the object up to its root and puts each name in front, which gives the absolute
    // form "/Root/Child".
    for (const Transform* t = &g.transform(); t; t = t->parent()) path = "/" + t->gameObject().name() + path;
    return path;
}

std::string ResourcePathOf(const void* resource) { return Resources::PathOf(resource); }

// An empty path with no error means "no reference": null gives that, and so do "" and "@". A
// caller that needs a target has to test for the empty path itself, as ParseBinding does. The "@"
// is optional.
std::string ReadRefPath(const Json& j, std::string& path) {
    path.clear();
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected a reference \"@path\" or null";
    std::string_view s = j.get_ref<const std::string&>();
    if (s.starts_with("@")) s.remove_prefix(1);
    path = std::string(s);
    return {};
}

// Accepts a name, matched with its exact case, or an index into names; out is the index in both
// cases, so the order of names must follow the enum's values from 0 without gaps.
std::string ReadEnum(const Json& j, const std::vector<std::string>& names, int& out) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == s) {
                out = static_cast<int>(i);
                return {};
            }
        return "'" + s + "' is not one of " + list;
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        // With three names, 3 fails with "3 is outside 0..2". The size is made signed before 1 is
        // subtracted, so an empty list prints -1 and not a huge unsigned number.
        if (v < 0 || v >= static_cast<long long>(names.size()))
            return std::to_string(v) + " is outside 0.." + std::to_string(static_cast<long long>(names.size()) - 1) +
                   " (" + list + ")";
        out = static_cast<int>(v);
        return {};
    }
    return "expected one of " + list;
}

// A value without a name is written as its number, so it stays visible in the output and does not
// index past the list.
void WriteEnum(int v, const std::vector<std::string>& names, Json& j) {
    if (v >= 0 && v < static_cast<int>(names.size()))
        j = names[static_cast<std::size_t>(v)];
    else
        j = v;
}

std::string Read(const Json& j, bool& v) {
    if (j.is_boolean()) {
        v = j.get<bool>();
        return {};
    }
    // The integers 0 and 1 count as flags as well; 2 and the float 1.0 are refused.
    if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) {
        v = j.get<long long>() == 1;
        return {};
    }
    return "expected true or false";
}

std::string Read(const Json& j, long long& v, long long lo, long long hi) {
    if (j.is_number_integer()) {
        // Parsed values above the signed range must be compared as unsigned first:
        // 18446744073709551615 read as long long would turn into -1 and could pass the range check
        // below.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            return std::to_string(j.get<unsigned long long>()) + " is out of range " + std::to_string(lo) + ".." +
                   std::to_string(hi);
        long long x = j.get<long long>();
        if (x < lo || x > hi)
            return std::to_string(x) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi);
        v = x;
        return {};
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // A float is taken when it has no fraction and fits the range, so 3.0 gives 3 while 3.5
        // falls through to "expected an integer".
        if (d == std::floor(d) && d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) {
            v = static_cast<long long>(d);
            return {};
        }
    }
    return "expected an integer";
}

std::string Read(const Json& j, double& v) {
    if (!j.is_number()) return "expected a number";
    double d = j.get<double>();
    // The value is held as a double, but ReadFloats narrows it to float afterwards; the FLT_MAX
    // limit refuses 1e39 here, before it could be narrowed.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return "number out of range";
    v = d;
    return {};
}

std::string Read(const Json& j, std::string& v) {
    if (!j.is_string()) return "expected a string";
    v = j.get<std::string>();
    return {};
}

namespace {
// Reads between minN and maxN numbers. Elements of out past the end of the array keep what the
// caller put there, and a bad element stops the loop with the earlier ones already written. That
// is why callers pass a local array and build the value only on success.
std::string ReadFloats(const Json& j, float* out, std::size_t minN, std::size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return std::string("expected ") + what;
    for (std::size_t i = 0; i < j.size(); ++i) {
        double d = 0;
        if (!j[i].is_number() || !Read(j[i], d).empty()) return std::string("expected ") + what;
        out[i] = static_cast<float>(d);
    }
    return {};
}
void WriteFloats(const float* v, std::size_t n, Json& j) {
    j = Json::array();
    for (std::size_t i = 0; i < n; ++i) {
        Json x;
        Write(v[i], x);
        j.push_back(std::move(x));
    }
}
}  // namespace

std::string Read(const Json& j, Vector2& v) {
    float f[2];
    std::string e = ReadFloats(j, f, 2, 2, "[x, y]");
    if (e.empty()) v = Vector2(f[0], f[1]);
    return e;
}
std::string Read(const Json& j, Vector3& v) {
    float f[3];
    std::string e = ReadFloats(j, f, 3, 3, "[x, y, z]");
    if (e.empty()) v = Vector3(f[0], f[1], f[2]);
    return e;
}
std::string Read(const Json& j, Vector4& v) {
    float f[4];
    std::string e = ReadFloats(j, f, 4, 4, "[x, y, z, w]");
    if (e.empty()) v = Vector4(f[0], f[1], f[2], f[3]);
    return e;
}
std::string Read(const Json& j, Color& v) {
    // Alpha starts at 1, so a colour given as [r, g, b] is opaque; a fourth number replaces it.
    float f[4] = {0, 0, 0, 1};
    std::string e = ReadFloats(j, f, 3, 4, "[r, g, b] or [r, g, b, a]");
    if (e.empty()) v = Color(f[0], f[1], f[2], f[3]);
    return e;
}
// A rotation is three Euler angles in degrees in JSON, not four quaternion components; the
// matching Write produces the same form.
std::string Read(const Json& j, Quaternion& v) {
    float f[3];
    std::string e = ReadFloats(j, f, 3, 3, "Euler angles [x, y, z] in degrees");
    if (e.empty()) v = Quaternion::Euler(f[0], f[1], f[2]);
    return e;
}
std::string Read(const Json& j, Rect& v) {
    float f[4];
    std::string e = ReadFloats(j, f, 4, 4, "[x, y, width, height]");
    if (e.empty()) v = Rect(f[0], f[1], f[2], f[3]);
    return e;
}
std::string Read(const Json& j, RectData& v) {
    if (!j.is_object())
        return "expected {\"anchorMin\", \"anchorMax\", \"pivot\", \"anchoredPosition\", \"sizeDelta\"}";
    // Works on a copy that starts with the values v already holds. An object with only "pivot"
    // changes just that one, and an error in a later key discards the whole copy, so v is not left
    // half changed.
    RectData r = v;
    for (const auto& [key, value] : j.items()) {
        Vector2* slot = key == "anchorMin"          ? &r.anchorMin
                        : key == "anchorMax"        ? &r.anchorMax
                        : key == "pivot"            ? &r.pivot
                        : key == "anchoredPosition" ? &r.anchoredPosition
                        : key == "sizeDelta"        ? &r.sizeDelta
                                                    : nullptr;
        if (!slot) return "unknown rect value '" + key + "' (anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)";
        // The key goes in front of the inner message, for example "pivot: expected [x, y]".
        if (std::string e = Read(value, *slot); !e.empty()) return key + ": " + e;
    }
    v = r;
    return {};
}

void Write(float v, Json& j) {
    // Shortest text that reads back as the same float ("0.1", not 0.10000000149011612).
    j = std::strtod(fmt::format("{}", v).c_str(), nullptr);
}
void Write(const Vector2& v, Json& j) {
    float f[2] = {v.x, v.y};
    WriteFloats(f, 2, j);
}
void Write(const Vector3& v, Json& j) {
    float f[3] = {v.x, v.y, v.z};
    WriteFloats(f, 3, j);
}
void Write(const Vector4& v, Json& j) {
    float f[4] = {v.x, v.y, v.z, v.w};
    WriteFloats(f, 4, j);
}
void Write(const Color& v, Json& j) {
    float f[4] = {v.r, v.g, v.b, v.a};
    WriteFloats(f, 4, j);
}
void Write(const Quaternion& v, Json& j) { Write(v.eulerAngles(), j); }
void Write(const Rect& v, Json& j) {
    float f[4] = {v.x, v.y, v.width, v.height};
    WriteFloats(f, 4, j);
}
void Write(const RectData& v, Json& j) {
    j = Json::object();
    Write(v.anchorMin, j["anchorMin"]);
    Write(v.anchorMax, j["anchorMax"]);
    Write(v.pivot, j["pivot"]);
    Write(v.anchoredPosition, j["anchoredPosition"]);
    Write(v.sizeDelta, j["sizeDelta"]);
}

// A maxLength of 0 means no limit.
std::string ExpectArray(const Json& j, std::size_t maxLength) {
    if (!j.is_array()) return "expected a list [ … ]";
    if (maxLength && j.size() > maxLength)
        return "the list has " + std::to_string(j.size()) + " entries; at most " + std::to_string(maxLength) + " fit";
    return {};
}

}  // namespace fields

// --- bindings ---

namespace {

// One parsed event binding, copied into the function that ParseBinding returns. Either target or
// tag is set, not both. The Ref lets a call notice that its object is gone, and hasArg tells a
// fixed argument from one supplied by the event.
struct Binding {
    Ref<GameObject> target;  // set when bound by path
    std::string tag;         // else looked up at each call
    std::string className;   // empty: every component of the object with the operation
    std::string op;
    bool hasArg = false;
    OperationArgument arg;
};

// Gives "Class.op", or just "op" when no class was named, for use in messages.
std::string Describe(const Binding& b) { return (b.className.empty() ? std::string() : b.className + ".") + b.op; }

/// Calls the binding's operation on the object's matching components; false when none has it.
bool CallOn(GameObject& g, const Binding& b, const OperationArgument& value) {
    // An argument written in the binding wins over the value the event passes along.
    const OperationArgument& arg = b.hasArg ? b.arg : value;
    if (!b.className.empty()) {
        Component* c = ComponentRegistry::Global().Get(g, b.className);
        if (!c || !c->isAlive()) return false;
        bool called = false;
        // The operation runs inside Guarded, so an exception is logged there and does not reach
        // whoever raised the event; called then stays false.
        Engine::Guarded(*c, "event", [&] { called = c->Operations().Call(*c, b.op, arg); });
        return called;
    }
    bool any = false;
    // An operation may add components to this object while the loop runs. Indexing and reading the
    // size again each round keeps that valid, where iterators could dangle.
    for (std::size_t i = 0; i < g.components().size(); ++i) {
        Component& c = *g.components()[i];
        if (!c.isAlive()) continue;
        bool called = false;
        Engine::Guarded(c, "event", [&] { called = c.Operations().Call(c, b.op, arg); });
        // The call has already been made when this line runs. Writing it inside this expression
        // after "any ||" would skip the remaining components once one had answered.
        any = any || called;
    }
    return any;
}

}  // namespace

// Reads the keys first and checks them together afterwards, since JSON keys may come in any order
// and the class, operation and argument depend on each other. Returns an empty string on success;
// on error out is not touched.
std::string ParseBinding(const Json& j, FieldContext& ctx, fields::BoundCall& out) {
    if (!j.is_object()) return "expected a binding {\"target\": \"@path\", \"class\": …, \"op\": …, \"arg\": …}";
    Binding b;
    std::string targetPath;
    bool hasTarget = false, hasTag = false;
    for (const auto& [key, value] : j.items()) {
        if (key == "target") {
            std::string e = fields::ReadRefPath(value, targetPath);
            // An empty path is fine for a reference field but not here, so null and "@" are
            // refused too.
            if (!e.empty() || targetPath.empty()) return "binding target: expected \"@path\"";
            hasTarget = true;
        } else if (key == "tag") {
            if (!value.is_string() || value.get_ref<const std::string&>().empty())
                return "binding tag: expected a tag name";
            b.tag = value.get<std::string>();
            hasTag = true;
        } else if (key == "class") {
            if (!value.is_string()) return "binding class: expected a class name";
            b.className = value.get<std::string>();
        } else if (key == "op") {
            if (!value.is_string() || value.get_ref<const std::string&>().empty())
                return "binding op: expected an operation name";
            b.op = value.get<std::string>();
        } else if (key == "arg") {
            b.hasArg = true;
            if (value.is_boolean())
                b.arg = value.get<bool>();
            else if (value.is_number_integer()) {
                // The range is tested on the double before the narrowing to int: 3000000000 would
                // not fit in 32 bits, and the limit of 2.0e9 lies below the int maximum of
                // 2147483647.
                double d = value.get<double>();
                if (std::fabs(d) > 2.0e9) return "binding arg: integer out of range";
                b.arg = static_cast<int>(value.get<long long>());
            } else if (value.is_number())
                b.arg = static_cast<float>(value.get<double>());
            else if (value.is_string())
                b.arg = value.get<std::string>();
            else if (value.is_null())
                b.hasArg = false;
            else
                return "binding arg: expected a number, a flag or a text";
        } else {
            return "unknown binding key '" + key + "' (target, tag, class, op, arg)";
        }
    }
    if (b.op.empty()) return "the binding has no \"op\"";
    // Equal flags mean that both or neither were given; each case is an error.
    if (hasTarget == hasTag) return "a binding needs either \"target\" or \"tag\"";
    const ComponentRegistry& reg = ComponentRegistry::Global();
    if (!b.className.empty() && !reg.Has(b.className)) return "unknown class '" + b.className + "'";
    // Only a target can be checked against a real object now. A tag is looked up at each call, so
    // a missing object or operation shows up as a logged error at that time.
    if (hasTarget) {
        std::string e;
        GameObject* g = ctx.Resolve(targetPath, e);
        if (!g) return e;
        b.target = Ref<GameObject>(g);
        // Check the operation and its argument now, so a typo fails the load and not the click.
        bool found = false;
        // Returns an empty string both when the operation fits and when the component lacks it;
        // found tells the two apart for the messages below.
        auto check = [&](const Component& c) -> std::string {
            auto kind = c.Operations().ArgumentOf(b.op);
            if (!kind) return {};
            found = true;
            OperationArgument converted;
            // Without a fixed argument there is nothing to convert yet, as the event supplies its
            // value later. The converted result is used for the check alone; the binding keeps the
            // argument as parsed.
            if (b.hasArg) {
                std::string ce = OperationTable::Convert(b.arg, *kind, converted);
                if (!ce.empty()) return Describe(b) + ": " + ce + " (it takes " + OperationTable::KindName(*kind) + ")";
            }
            return {};
        };
        if (!b.className.empty()) {
            Component* c = reg.Get(*g, b.className);
            if (!c) return "'" + fields::ObjectPath(*g) + "' has no " + b.className;
            if (std::string ce = check(*c); !ce.empty()) return ce;
            if (!found) return b.className + " has no operation '" + b.op + "'";
        } else {
            // Without a class, each component that has the operation must accept the argument,
            // because CallOn will call them all; one mismatch refuses the binding.
            for (const auto& c : g->components())
                if (std::string ce = check(*c); !ce.empty()) return ce;
            if (!found) return "no component of '" + fields::ObjectPath(*g) + "' has an operation '" + b.op + "'";
        }
    }
    // The binding is captured by value, since b is a local that ends with this function while the
    // call lives on with the event.
    out = [b](const OperationArgument& value) {
        if (!b.tag.empty()) {
            GameObject* g = GameObject::FindWithTag(b.tag);
            if (!g || !CallOn(*g, b, value))
                Debug::LogError("Event binding {}: no active object tagged '{}' has it", Describe(b), b.tag);
            return;
        }
        GameObject* g = b.target.get();
        // A destroyed target is a warning and the call is dropped, while a living target that
        // lacks the operation is logged as an error.
        if (!g) {
            Debug::LogWarning("Event binding {}: its target was destroyed", Describe(b));
            return;
        }
        if (!CallOn(*g, b, value)) Debug::LogError("Event binding {}: '{}' no longer has it", Describe(b), g->name());
    };
    return {};
}

// Accepts null (no bindings), a single object or a list. Calls are appended to out, so its earlier
// contents stay, and when entry 2 of a list fails, entries 0 and 1 have already been added.
std::string ParseBindings(const Json& j, FieldContext& ctx, std::vector<fields::BoundCall>& out) {
    if (j.is_null()) return {};
    if (j.is_object()) {
        fields::BoundCall call;
        std::string e = ParseBinding(j, ctx, call);
        if (e.empty()) out.push_back(std::move(call));
        return e;
    }
    if (!j.is_array()) return "expected a binding or a list of bindings";
    for (std::size_t i = 0; i < j.size(); ++i) {
        fields::BoundCall call;
        std::string e = ParseBinding(j[i], ctx, call);
        if (!e.empty()) {
            // The index goes in front of whatever where already holds, so the outermost position
            // comes first; SetJson then prints something like "Class.field/1: ...".
            ctx.where = "/" + std::to_string(i) + ctx.where;
            return e;
        }
        out.push_back(std::move(call));
    }
    return {};
}

// --- the table ---

void FieldTable::Add(const Field& f) {
    // Names stay unique in the table. A replaced field keeps its place, so the order is that of
    // the first addition.
    for (auto& existing : fields_)
        if (existing.name == f.name) {
            existing = f;  // a derived class's own version replaces the inherited one
            return;
        }
    fields_.push_back(f);
}

// The pointer leads into the table itself, so do not hold it across a later Add.
const Field* FieldTable::Find(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const FieldTable& FieldTable::Empty() {
    static const FieldTable empty;
    return empty;
}

// The table is built on the first call and shared by all instances, which is why the accessors
// take the component as a parameter and must not capture one.
const FieldTable& Component::Fields() const {
    static const auto table = FieldTable::Of<Component>({
        {"enabled", [](const Component& c) { return static_cast<bool>(c.enabled); },
         [](Component& c, bool v) { c.enabled = v; }},
    });
    return table;
}

const FieldTable& Transform::Fields() const {
    // The local pose; UI objects also their rectangle data (writing one makes the object a UI element).
    static const auto table = FieldTable::Of<Transform>({
        {"position", &Transform::localPosition, &Transform::SetLocalPosition},
        {"rotation", &Transform::localRotation, &Transform::SetLocalRotation},
        {"scale", &Transform::localScale, &Transform::SetLocalScale},
        {"anchorMin", [](const Transform& t) { return t.rect().anchorMin; },
         [](Transform& t, Vector2 v) { t.rect().anchorMin = v; }},
        {"anchorMax", [](const Transform& t) { return t.rect().anchorMax; },
         [](Transform& t, Vector2 v) { t.rect().anchorMax = v; }},
        {"pivot", [](const Transform& t) { return t.rect().pivot; },
         [](Transform& t, Vector2 v) { t.rect().pivot = v; }},
        {"anchoredPosition", [](const Transform& t) { return t.rect().anchoredPosition; },
         [](Transform& t, Vector2 v) { t.rect().anchoredPosition = v; }},
        {"sizeDelta", [](const Transform& t) { return t.rect().sizeDelta; },
         [](Transform& t, Vector2 v) { t.rect().sizeDelta = v; }},
        {"rect", [](const Transform& t) { return t.rect(); }, [](Transform& t, RectData r) { t.rect() = r; }},
    });
    return table;
}

namespace {
// Prefers the registered name, which is the one bindings use for "class"; an unregistered
// component falls back to its C++ type name.
std::string ClassLabel(const Component& c) {
    std::string n = ComponentRegistry::Global().NameOf(c);
    return n.empty() ? fields::TypeNameOf(typeid(c)) : n;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Kinds whose JSON is a flat list of numbers. RectData is left out because it is an object with
// named keys.
bool IsVectorKind(FieldKind k) {
    return k == FieldKind::Vector2 || k == FieldKind::Vector3 || k == FieldKind::Vector4 || k == FieldKind::Color ||
           k == FieldKind::Euler || k == FieldKind::Rect;
}

// Turns one word into the JSON its kind expects. Text that does not fit is handed on as a string
// and not reported here, so that the field's own reader makes the error message.
Json Scalar(FieldKind kind, std::string_view t) {
    switch (kind) {
        case FieldKind::Bool:
            if (t == "true" || t == "1") return true;
            if (t == "false" || t == "0") return false;
            return std::string(t);
        case FieldKind::Int:
        case FieldKind::Float:
        case FieldKind::Enum: {
            // The last argument turns exceptions off, so bad input gives a discarded value. For an
            // enum, "2" becomes the number 2 and is read as an index, while "Red" does not parse
            // and stays a name.
            Json j = Json::parse(t.begin(), t.end(), nullptr, false);
            if (!j.is_discarded() && j.is_number()) return j;
            return std::string(t);
        }
        case FieldKind::Resource:
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            // Empty text and the word "null" both clear a reference.
            if (t.empty() || t == "null") return nullptr;
            return std::string(t);
        default: return std::string(t);
    }
}
}  // namespace

Json FieldTable::TextToJson(const Field& f, std::string_view text) {
    // Text fields take the input exactly as given, with spaces, quotes and brackets kept; the
    // other kinds are trimmed first.
    if (f.kind == FieldKind::Text) return std::string(text);
    std::string_view t = Trim(text);
    bool vector = IsVectorKind(f.kind);
    if (vector || f.kind == FieldKind::List) {
        // Input starting with "[" is taken as JSON. If it does not parse, it goes on as a string
        // for the field's reader to refuse.
        if (t.starts_with("[")) {
            Json j = Json::parse(t.begin(), t.end(), nullptr, false);
            if (!j.is_discarded()) return j;
            return std::string(t);
        }
        // Lets a vector be written as "(1, 2, 3)"; the loop below turns the inner part into [1, 2,
        // 3].
        if (t.starts_with("(") && t.ends_with(")")) t = t.substr(1, t.size() - 2);
        Json arr = Json::array();
        FieldKind element = vector ? FieldKind::Float : f.elementKind;
        std::size_t i = 0;
        // Any run of spaces and commas is one separator, so "1,,2" gives two elements and blank
        // input an empty array. List entries that contain spaces need the JSON form. The number of
        // elements is not checked here; the reader does that.
        while (i < t.size()) {
            while (i < t.size() && (std::isspace(static_cast<unsigned char>(t[i])) || t[i] == ',')) ++i;
            std::size_t start = i;
            while (i < t.size() && !std::isspace(static_cast<unsigned char>(t[i])) && t[i] != ',') ++i;
            // After trailing separators no characters are left, and this test keeps an empty
            // element from being added.
            if (i > start) arr.push_back(Scalar(element, t.substr(start, i - start)));
        }
        return arr;
    }
    if (f.kind == FieldKind::RectData || f.kind == FieldKind::Event || f.kind == FieldKind::Custom) {
        Json j = Json::parse(t.begin(), t.end(), nullptr, false);
        if (!j.is_discarded()) return j;
        return std::string(t);
    }
    return Scalar(f.kind, t);
}

// Strings come out without quotes, as TextToJson expects them for text fields. Other values use
// compact JSON, and a vector's text then starts with "[", which TextToJson parses again.
std::string FieldTable::JsonToText(const Json& j) {
    if (j.is_string()) return j.get<std::string>();
    return j.dump();
}

std::optional<Json> FieldTable::GetJson(const Component& c, std::string_view name) {
    const Field* f = c.Fields().Find(name);
    // No value means the name is unknown or the field has no reader; a field that reads as JSON
    // null still returns a value.
    if (!f || !f->read) return std::nullopt;
    Json j;
    f->read(c, j);
    return j;
}

std::optional<std::string> FieldTable::Get(const Component& c, std::string_view name) {
    auto j = GetJson(c, name);
    if (!j) return std::nullopt;
    return JsonToText(*j);
}

std::string FieldTable::SetJson(Component& c, std::string_view name, const Json& value, FieldContext& ctx) {
    const Field* f = c.Fields().Find(name);
    if (!f) return ClassLabel(c) + " has no field '" + std::string(name) + "'";
    if (!f->write) return ClassLabel(c) + "." + std::string(name) + " cannot be written";
    // Relative references such as "@../Door" start from this component's object unless the caller
    // has already set another one.
    if (!ctx.self) ctx.self = &c.gameObject();
    std::string e = f->write(c, value, ctx);
    if (!e.empty()) return ClassLabel(c) + "." + f->name + ctx.where + ": " + e;
    return {};
}

std::string FieldTable::Set(Component& c, std::string_view name, std::string_view text) {
    // The field is needed here for its kind, which decides how the text is read. SetJson looks it
    // up again and handles fields that cannot be written.
    const Field* f = c.Fields().Find(name);
    if (!f) return ClassLabel(c) + " has no field '" + std::string(name) + "'";
    FieldContext ctx;
    ctx.self = &c.gameObject();
    return SetJson(c, name, TextToJson(*f, text), ctx);
}

}  // namespace engine
