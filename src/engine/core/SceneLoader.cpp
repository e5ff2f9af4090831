/*
 * Builds game objects from JSON scene and template files, and writes objects back as JSON. An
 * entry point makes a Result and a Session, parses the document and lets BuildNode recurse over
 * its nodes. This first pass creates objects and sets plain values, while fields marked deferred
 * are queued with a pointer to their JSON and a Scope to search. ResolveDeferred then writes them,
 * once the roots are in their scopes, and it must run while the documents, scopes and components
 * still exist. Errors are logged and collected, and the build goes on where it can.
 */
#include "engine/core/SceneLoader.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>

namespace engine {

namespace {

// The transparent std::less<> lets HasHook look up a string_view without making a string. As a
// local static the map exists before its first use, even from static initializers.
std::map<std::string, SceneLoader::Hook, std::less<>>& Hooks() {
    static std::map<std::string, SceneLoader::Hook, std::less<>> h;
    return h;
}

// Works character by character, so an escape it has written is never escaped again:
// "Body/Image.color" becomes "Body~1Image.color", and "a~/b" becomes "a~0~1b". Without this, a
// slash in an override key would read as another level of the document.
std::string Escape(std::string_view key) {  // a JSON pointer segment
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}
std::string At(const std::string& ptr, std::string_view key) { return ptr + "/" + Escape(key); }
// List positions are digits and need no escaping: At("/objects", 3) gives "/objects/3".
std::string At(const std::string& ptr, std::size_t i) { return ptr + "/" + std::to_string(i); }

// JSON has no comments, so keys such as "//note" are skipped wherever keys are checked. A single
// leading slash is not enough.
bool IsComment(const std::string& key) { return key.size() >= 2 && key[0] == '/' && key[1] == '/'; }

/// Objects a reference path is searched in: a template instance, its file, and so on outward.
struct Scope {
    // Not owned. A root is added after its whole tree is built, so a search during the first pass
    // would miss it.
    std::vector<GameObject*> roots;
    // The scope of the file that placed this template; null for the document a load started with.
    const Scope* outer = nullptr;
    mutable std::unordered_map<std::string, std::vector<GameObject*>> byName;  // built on first use
    mutable bool indexed = false;

    // Built once and not refreshed, so the first Find must come after the tree is complete and the
    // names are final.
    void Index() const {
        if (indexed) return;
        indexed = true;
        std::vector<Transform*> stack;
        // Pushed in reverse because the stack pops the last one first. With roots A and B, and C
        // and D under A, the order is A, C, D, B, so the first match for a name is the first in
        // the tree.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(&(*it)->transform());
        while (!stack.empty()) {  // depth first, in tree order
            Transform* t = stack.back();
            stack.pop_back();
            // Skipping here leaves out the children too, since they have not been pushed yet.
            if (!t->gameObject().isAlive()) continue;
            byName[t->gameObject().name()].push_back(&t->gameObject());
            const auto& ch = t->children();
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
        }
    }

    // Splits off the first name and leaves the rest to Transform::Find. "Body/Wheel" starts at any
    // object called Body in this scope, "/Body/Wheel" only at a root of that name. Null means not
    // found here, and the caller goes on to the outer scope.
    GameObject* Find(std::string_view path) const {
        bool fromRoot = !path.empty() && path.front() == '/';
        if (fromRoot) path.remove_prefix(1);
        std::size_t slash = path.find('/');
        std::string head(path.substr(0, slash));
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (fromRoot) {
            // Roots may share a name, so one without the rest of the path does not end the search.
            for (GameObject* r : roots)
                if (r->isAlive() && r->name() == head)
                    if (Transform* t = rest.empty() ? &r->transform() : r->transform().Find(rest))
                        return &t->gameObject();
            return nullptr;
        }
        Index();
        auto it = byName.find(head);
        if (it == byName.end()) return nullptr;
        // Goes through the objects of that name in tree order until one has the rest of the path
        // below it. With two objects called Body, "Body/Wheel" finds the one that has a Wheel.
        for (GameObject* g : it->second) {
            // Checked again because an object can be destroyed after the index was built.
            if (!g->isAlive()) continue;
            if (Transform* t = rest.empty() ? &g->transform() : g->transform().Find(rest)) return &t->gameObject();
        }
        return nullptr;
    }
};

// A field value put off to the second pass, when the objects it may refer to exist. The file and
// pointer are kept for the error message.
struct Deferred {
    Component* component;
    const Field* field;
    // Points into the parsed document, which must stay alive until ResolveDeferred has run;
    // Session::Keep holds the documents of nested templates for this.
    const Json* value;
    std::string file;
    std::string pointer;
    const Scope* scope;
};

struct Rooted {  // a parsed file kept alive while its values are read
    std::shared_ptr<const Json> doc;
    std::string file;
};

// The state of one load. It owns the scopes and the kept template documents that the queued values
// point to. It holds the Result by reference, so the Result must outlive it, which is why callers
// declare the Result first.
class Session {
public:
    explicit Session(SceneLoader::Result& result) : result_(result) {}

    // Reports and returns, without stopping the build; the caller decides what to skip. An empty
    // pointer means the whole document and is shown as "/".
    void Error(const std::string& file, const std::string& pointer, const std::string& message) {
        std::string line = file + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " + message;
        Debug::LogError("{}", line);
        result_.errors.push_back(std::move(line));
    }

    /// Reads and parses a content file, within the size limit. Null (error reported) when it fails.
    std::shared_ptr<const Json> ReadFile(const std::string& file) {
        auto path = Resources::ContentPath(file);
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            Error(file, "", "no such file under the content directory");
            return nullptr;
        }
        // The size is checked before reading, so an oversized file is not pulled into memory.
        auto size = std::filesystem::file_size(path, ec);
        if (ec || size > SceneLoader::limits().maxFileBytes) {
            Error(file, "",
                  "the file is larger than the limit of " + std::to_string(SceneLoader::limits().maxFileBytes) +
                      " bytes");
            return nullptr;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return Parse(ss.str(), file);
    }

    std::shared_ptr<const Json> Parse(std::string_view text, const std::string& file) {
        // ReadFile has tested the size on disk, but text handed in by LoadSceneText or
        // BuildTemplateText arrives here untested.
        if (text.size() > SceneLoader::limits().maxFileBytes) {
            Error(file, "",
                  "the file is larger than the limit of " + std::to_string(SceneLoader::limits().maxFileBytes) +
                      " bytes");
            return nullptr;
        }
        // The parser throws on bad input. Turning that into a reported error and a null lets
        // callers test one pointer.
        try {
            return std::make_shared<const Json>(Json::parse(text.begin(), text.end()));
        } catch (const Json::parse_error& e) {
            Error(file, "", std::string("not valid JSON: ") + e.what());
        } catch (const std::exception& e) {
            Error(file, "", std::string("not valid JSON: ") + e.what());
        }
        return nullptr;
    }

    void Keep(std::shared_ptr<const Json> doc) { kept_.push_back(std::move(doc)); }

    // Scopes are held by unique_ptr, so their addresses stay the same when the vector grows.
    // Queued values and inner scopes keep raw pointers to them.
    Scope* NewScope(const Scope* outer) {
        scopes_.push_back(std::make_unique<Scope>());
        scopes_.back()->outer = outer;
        return scopes_.back().get();
    }

    /// Builds one node under parent; null when it could not be made at all.
    GameObject* BuildNode(const Json& node, const std::string& file, const std::string& ptr, Transform* parent,
                          Scope* scope, int depth, int nesting);

    /// The second pass: references and bindings.
    void ResolveDeferred() {
        for (std::size_t i = 0; i < deferred_.size(); ++i) {
            Deferred& d = deferred_[i];
            // A hook may have destroyed the object since the value was queued.
            if (!d.component->isAlive()) continue;
            const Scope* scope = d.scope;
            FieldContext ctx;
            ctx.self = &d.component->gameObject();
            // Tries the innermost scope first and then outward, so a name inside a template wins
            // over the same name in the scene around it. Paths that start at "." or ".." are
            // relative to the object itself and skip the scopes. ResolveReference is the last
            // resort and supplies the error text.
            ctx.resolve = [scope, self = ctx.self](std::string_view path, std::string& error) -> GameObject* {
                if (path == "." || path.starts_with("./") || path == ".." || path.starts_with("../"))
                    return ResolveReference(path, self, error);
                for (const Scope* s = scope; s; s = s->outer)
                    if (GameObject* g = s->Find(path)) return g;
                return ResolveReference(path, self, error);
            };
            std::string e = d.field->write(*d.component, *d.value, ctx);
            // The writer can name the place inside the value that failed, and this is added to the
            // field's own pointer.
            if (!e.empty()) Error(d.file, d.pointer + ctx.where, e);
        }
        deferred_.clear();
    }

private:
    void ApplyPose(GameObject& g, const Json& node, const std::string& file, const std::string& ptr);
    void ApplyRect(GameObject& g, const Json& rect, const std::string& file, const std::string& ptr);
    // The one way into a field, for component fields and overrides alike. Deferred fields are
    // queued with the scope to search later; others are written now, with a context that has no
    // resolver.
    void SetValue(Component& c, const Field& f, const Json& value, const std::string& file, const std::string& ptr,
                  const Scope* scope) {
        if (f.deferred) {
            deferred_.push_back({&c, &f, &value, file, ptr, scope});
            return;
        }
        FieldContext ctx;
        ctx.self = &c.gameObject();
        std::string e = f.write ? f.write(c, value, ctx) : "the field cannot be written";
        if (!e.empty()) Error(file, ptr + ctx.where, e);
    }
    void AddComponents(GameObject& g, const Json& list, const std::string& file, const std::string& ptr,
                       const Scope* scope);
    void SetFields(Component& c, const std::string& cls, const Json& fields, const std::string& file,
                   const std::string& ptr, const Scope* scope);
    void ApplyOverrides(GameObject& g, const Json& overrides, const std::string& file, const std::string& ptr,
                        const Scope* scope);
    bool SetObjectValue(GameObject& g, const std::string& key, const Json& value, const std::string& file,
                        const std::string& ptr);
    GameObject* Instantiate(const Json& node, const std::string& file, const std::string& ptr, Transform* parent,
                            Scope* scope, int depth, int nesting);

    SceneLoader::Result& result_;
    std::vector<Deferred> deferred_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<std::shared_ptr<const Json>> kept_;
    std::vector<std::string> templateStack_;  // for cycles
    // Set when the object limit is reached. BuildNode then returns null at once, which gives one
    // error instead of one for each remaining node.
    bool overLimit_ = false;
};

struct AnchorPreset {
    const char* name;
    Vector2 min, max, pivot;
};
// Values are fractions of the parent, with y pointing up. "top-left" puts both anchors and the
// pivot at (0, 1). "stretch" spans (0, 0) to (1, 1) around a central pivot, so it is the one
// preset whose anchors differ.
constexpr AnchorPreset kAnchors[] = {
    {"top-left", {0, 1}, {0, 1}, {0, 1}},
    {"top", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}},
    {"top-right", {1, 1}, {1, 1}, {1, 1}},
    {"left", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}},
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},
    {"bottom-left", {0, 0}, {0, 0}, {0, 0}},
    {"bottom", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}},
    {"bottom-right", {1, 0}, {1, 0}, {1, 0}},
    {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}},
};

void Session::ApplyRect(GameObject& g, const Json& rect, const std::string& file, const std::string& ptr) {
    if (!rect.is_object()) {
        Error(file, ptr,
              "expected {\"anchor\", \"anchorMin\", \"anchorMax\", \"pivot\", \"anchoredPosition\", \"sizeDelta\"}");
        return;
    }
    // Works on a copy that starts from the current values, so keys absent from the file keep what
    // the object or its template had.
    RectData r = g.transform().rect();
    // The preset goes first, so that explicit values refine it wherever they stand in the file:
    // "top" together with a "pivot" keeps the anchors at (0.5, 1) and takes the given pivot.
    if (auto it = rect.find("anchor"); it != rect.end()) {
        const AnchorPreset* found = nullptr;
        if (it->is_string())
            for (const auto& a : kAnchors)
                if (*it == a.name) found = &a;
        if (!found) {
            std::string names;
            for (const auto& a : kAnchors) names += (names.empty() ? "" : ", ") + std::string(a.name);
            Error(file, At(ptr, "anchor"), "expected one of " + names);
        } else {
            r.anchorMin = found->min;
            r.anchorMax = found->max;
            r.pivot = found->pivot;
        }
    }
    for (const auto& [key, value] : rect.items()) {
        if (key == "anchor" || IsComment(key)) continue;
        Vector2* slot = key == "anchorMin"          ? &r.anchorMin
                        : key == "anchorMax"        ? &r.anchorMax
                        : key == "pivot"            ? &r.pivot
                        : key == "anchoredPosition" ? &r.anchoredPosition
                        : key == "sizeDelta"        ? &r.sizeDelta
                                                    : nullptr;
        if (!slot) {
            Error(file, At(ptr, key),
                  "unknown rect value '" + key +
                      "' (anchor, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)");
            continue;
        }
        if (std::string e = fields::Read(value, *slot); !e.empty()) Error(file, At(ptr, key), e);
    }
    g.transform().rect() = r;
}

// Applies the values that are present and leaves the others as they are, so an instance that gives
// just a position keeps the rotation and scale of its template. A value that cannot be read is
// reported and not applied.
void Session::ApplyPose(GameObject& g, const Json& node, const std::string& file, const std::string& ptr) {
    Transform& t = g.transform();
    if (auto it = node.find("position"); it != node.end()) {
        Vector3 v = t.localPosition();
        if (std::string e = fields::Read(*it, v); !e.empty())
            Error(file, At(ptr, "position"), e);
        else
            t.SetLocalPosition(v);
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        Quaternion q = t.localRotation();
        if (std::string e = fields::Read(*it, q); !e.empty())
            Error(file, At(ptr, "rotation"), e);
        else
            t.SetLocalRotation(q);
    }
    if (auto it = node.find("scale"); it != node.end()) {
        Vector3 v = t.localScale();
        if (std::string e = fields::Read(*it, v); !e.empty())
            Error(file, At(ptr, "scale"), e);
        else
            t.SetLocalScale(v);
    }
    if (auto it = node.find("rect"); it != node.end()) ApplyRect(g, *it, file, At(ptr, "rect"));
}

// Shared by the node keys and by "GameObject.x" overrides. False means the key is unknown; a known
// key with a bad value is reported here and still returns true, so the caller adds no second
// error.
bool Session::SetObjectValue(GameObject& g, const std::string& key, const Json& value, const std::string& file,
                             const std::string& ptr) {
    if (key == "name") {
        if (!value.is_string())
            Error(file, ptr, "expected a name (a string)");
        else
            g.SetName(value.get<std::string>());
    } else if (key == "tag") {
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            Error(file, ptr, "expected a tag (a string)");
        else
            g.SetTag(value.get<std::string>());
    } else if (key == "layer") {
        // The integer test comes first, because get would convert a value such as 2.5 without
        // complaint. The range is tested as long long, before the narrowing to int could change a
        // large number.
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 31)
            Error(file, ptr, "expected a layer 0..31");
        else
            g.SetLayer(static_cast<int>(value.get<long long>()));
    } else if (key == "active") {
        if (!value.is_boolean())
            Error(file, ptr, "expected true or false");
        else
            g.SetActive(value.get<bool>());
    } else {
        return false;
    }
    return true;
}

void Session::SetFields(Component& c, const std::string& cls, const Json& fieldsJson, const std::string& file,
                        const std::string& ptr, const Scope* scope) {
    if (!fieldsJson.is_object()) {
        Error(file, ptr, "expected an object of field values");
        return;
    }
    const FieldTable& table = c.Fields();
    // Unknown names are reported in a pass of their own, since the loop below asks the table for
    // its fields and would pass over a misspelled key in silence.
    for (const auto& [key, value] : fieldsJson.items())
        if (!IsComment(key) && !table.Find(key)) Error(file, At(ptr, key), "unknown field '" + key + "' of " + cls);
    // In the table's order, not the file's: a class lists its fields so that each may rely on
    // those before it (a slider's limits before its value).
    for (const Field& f : table.fields())
        if (auto it = fieldsJson.find(f.name); it != fieldsJson.end())
            SetValue(c, f, *it, file, At(ptr, f.name), scope);
}

// A bad entry is reported and skipped, and the entries after it are still added. The list index is
// part of the pointer, so the message names the entry at fault.
void Session::AddComponents(GameObject& g, const Json& list, const std::string& file, const std::string& ptr,
                            const Scope* scope) {
    if (!list.is_array()) {
        Error(file, ptr, "expected a list of components");
        return;
    }
    const ComponentRegistry& reg = ComponentRegistry::Global();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        std::string p = At(ptr, i);
        if (!entry.is_object()) {
            Error(file, p, "expected a component {\"class\": …, \"fields\": {…}}");
            continue;
        }
        auto cls = entry.find("class");
        if (cls == entry.end() || !cls->is_string()) {
            Error(file, p, "the component has no \"class\"");
            continue;
        }
        const std::string& name = cls->get_ref<const std::string&>();
        const ComponentRegistry::Class* k = reg.Find(name);
        if (!k) {
            Error(file, At(p, "class"), "unknown class '" + name + "'");
            continue;
        }
        Component* c = nullptr;
        // An object has its Transform from the start, so the entry sets fields on the existing one
        // instead of adding another.
        if (name == "Transform")
            c = &g.transform();
        else if (k->add)
            c = k->add(g);
        if (!c) {
            Error(file, At(p, "class"), "'" + name + "' cannot be added");
            continue;
        }
        for (const auto& [key, value] : entry.items()) {
            if (key == "class" || IsComment(key)) continue;
            if (key == "fields") {
                SetFields(*c, name, value, file, At(p, "fields"), scope);
            } else if (key == "enabled") {
                if (!value.is_boolean())
                    Error(file, At(p, "enabled"), "expected true or false");
                else
                    c->enabled = value.get<bool>();
            } else {
                Error(file, At(p, key), "unknown component key '" + key + "' (class, enabled, fields)");
            }
        }
    }
}

// Changes values in a finished object tree, mostly one that came from a template. The key names a
// child path, a class and a field.
void Session::ApplyOverrides(GameObject& g, const Json& overrides, const std::string& file, const std::string& ptr,
                             const Scope* scope) {
    if (!overrides.is_object()) {
        Error(file, ptr, "expected an object of \"[Child/Path/]Class.field\": value");
        return;
    }
    const ComponentRegistry& reg = ComponentRegistry::Global();
    for (const auto& [key, value] : overrides.items()) {
        if (IsComment(key)) continue;
        std::string p = At(ptr, key);
        // The last slash ends the child path, and the first dot after it splits class from field.
        // "Body/Wheel/Image.color" gives the child "Body/Wheel", the class "Image" and the field
        // "color". Dots in child names do no harm, because the path is cut off first.
        std::size_t slash = key.rfind('/');
        std::string childPath = slash == std::string::npos ? std::string() : key.substr(0, slash);
        std::string member = slash == std::string::npos ? key : key.substr(slash + 1);
        std::size_t dot = member.find('.');
        // Refuses a missing dot, an empty class (".color") and an empty field ("Image.").
        if (dot == std::string::npos || dot == 0 || dot + 1 == member.size()) {
            Error(file, p, "expected \"[Child/Path/]Class.field\"");
            continue;
        }
        std::string cls = member.substr(0, dot), fieldName = member.substr(dot + 1);
        Transform* t = childPath.empty() ? &g.transform() : g.transform().Find(childPath);
        if (!t) {
            Error(file, p, "no child '" + childPath + "' under '" + g.name() + "'");
            continue;
        }
        // GameObject is not a component, so its values do not go through the registry.
        if (cls == "GameObject") {
            if (!SetObjectValue(t->gameObject(), fieldName, value, file, p))
                Error(file, p, "unknown object value '" + fieldName + "' (name, tag, layer, active)");
            continue;
        }
        // Tested apart from Get, so that a misspelled class and a class the object lacks give
        // different messages.
        if (!reg.Has(cls)) {
            Error(file, p, "unknown class '" + cls + "'");
            continue;
        }
        Component* c = reg.Get(t->gameObject(), cls);
        if (!c) {
            Error(file, p, "'" + t->gameObject().name() + "' has no " + cls);
            continue;
        }
        const Field* f = c->Fields().Find(fieldName);
        if (!f) {
            Error(file, p, "unknown field '" + fieldName + "' of " + cls);
            continue;
        }
        // The scope is that of the file holding the override, not of the template. A reference
        // written in a scene is therefore searched among the scene's objects.
        SetValue(*c, *f, value, file, p, scope);
    }
}

// Builds the template that a node names and returns its root, to which BuildNode then applies the
// node's own keys. Null means that an error was reported and nothing usable was built.
GameObject* Session::Instantiate(const Json& node, const std::string& file, const std::string& ptr, Transform* parent,
                                 Scope* scope, int depth, int nesting) {
    // The caller has checked that the key exists; operator[] on a const Json requires it.
    const Json& tj = node["template"];
    std::string tp = At(ptr, "template");
    if (!tj.is_string() || tj.get_ref<const std::string&>().empty()) {
        Error(file, tp, "expected a template path");
        return nullptr;
    }
    const std::string& path = tj.get_ref<const std::string&>();
    if (nesting >= SceneLoader::limits().maxTemplateNesting) {
        Error(file, tp, "templates nested deeper than " + std::to_string(SceneLoader::limits().maxTemplateNesting));
        return nullptr;
    }
    // The stack holds the templates being built right now, from the outside in. If A places B and
    // B places A, the second A is found here. Using one template twice side by side is fine, as it
    // is popped in between.
    if (std::find(templateStack_.begin(), templateStack_.end(), path) != templateStack_.end()) {
        Error(file, tp, "template '" + path + "' contains itself");
        return nullptr;
    }
    // The quiet load avoids a second log line, since the error below already names the file and
    // the place.
    auto templ = Resources::TryLoad<Template>(path);
    if (!templ) {
        Error(file, tp, "unknown template '" + path + "'");
        return nullptr;
    }
    if (!templ->source()) {  // built by C++
        GameObject* g = templ->Build();
        if (!g) {
            Error(file, tp, "template '" + path + "' built nothing");
            return nullptr;
        }
        // A C++ builder takes no parent, so the object is attached afterwards; BuildNode gets the
        // parent directly.
        if (parent) g->transform().SetParent(parent, false);
        return g;
    }
    // A template from a file is built from its JSON within this session, not through Build(). That
    // way its nodes count against the same limits, its errors reach the same Result and its
    // references can search outward.
    std::shared_ptr<const Json> src = templ->source();
    // Queued values point into this document, so it must outlive the local pointer, even if the
    // resource cache drops the template meanwhile.
    Keep(src);
    Scope* inner = NewScope(scope);
    templateStack_.push_back(path);
    // depth is passed on unchanged because the template's root takes the place of this node;
    // nesting grows by one. Error pointers start again at "/root", as they now refer to the
    // template's file.
    GameObject* g = BuildNode(*src, path + ".template.json", "/root", parent, inner, depth, nesting + 1);
    templateStack_.pop_back();
    // Added once the tree is complete. The scope is not searched before ResolveDeferred, so this
    // is early enough.
    if (g) inner->roots.push_back(g);
    return g;
}

// Makes the object, or an instance of its template, and then applies the node's keys in a fixed
// order, whatever their order in the file. Template values come first and the node's own go on
// top. Null is returned when no object could be made; errors in single values still give the
// object.
GameObject* Session::BuildNode(const Json& node, const std::string& file, const std::string& ptr, Transform* parent,
                               Scope* scope, int depth, int nesting) {
    if (overLimit_) return nullptr;
    if (!node.is_object()) {
        Error(file, ptr, "expected an object {\"name\": …}");
        return nullptr;
    }
    if (depth >= SceneLoader::limits().maxDepth) {
        Error(file, ptr, "objects nested deeper than " + std::to_string(SceneLoader::limits().maxDepth));
        return nullptr;
    }
    // The count covers the whole load, including nodes of nested file templates. With a limit of
    // 100, the 100th object is built and the 101st is refused.
    if (result_.objects >= SceneLoader::limits().maxObjects) {
        Error(file, ptr, "more than " + std::to_string(SceneLoader::limits().maxObjects) + " objects");
        overLimit_ = true;
        return nullptr;
    }
    static const std::set<std::string, std::less<>> kKeys = {"name",     "tag",       "layer", "active",     "position",
                                                             "rotation", "scale",     "rect",  "components", "children",
                                                             "template", "overrides", "hook",  "args"};
    // An unknown key is an error in the report, but the rest of the node is still built.
    for (const auto& [key, value] : node.items())
        if (!IsComment(key) && !kKeys.count(key))
            Error(file, At(ptr, key),
                  "unknown key '" + key +
                      "' (name, tag, layer, active, position, rotation, scale, rect, components, children, template, "
                      "overrides, hook, args)");

    GameObject* g = nullptr;
    if (node.contains("template")) {
        g = Instantiate(node, file, ptr, parent, scope, depth, nesting);  // counts its own objects
        if (!g) return nullptr;
    } else {
        g = GameObject::Create("GameObject", parent);
        ++result_.objects;
    }
    // "active" is left out here and applied at the very end.
    for (const char* key : {"name", "tag", "layer"})
        if (auto it = node.find(key); it != node.end()) SetObjectValue(*g, key, *it, file, At(ptr, key));
    ApplyPose(*g, node, file, ptr);
    if (auto it = node.find("components"); it != node.end()) AddComponents(*g, *it, file, At(ptr, "components"), scope);
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            Error(file, At(ptr, "children"), "expected a list of objects");
        } else {
            // Children listed beside "template" are added to those the template made. They belong
            // to this file, so they use its scope and not the template's. A child that fails is
            // skipped without affecting its siblings.
            for (std::size_t i = 0; i < it->size(); ++i)
                BuildNode((*it)[i], file, At(At(ptr, "children"), i), &g->transform(), scope, depth + 1, nesting);
        }
    }
    // After the children, so that a path can reach the template's objects as well as those just
    // added.
    if (auto it = node.find("overrides"); it != node.end()) ApplyOverrides(*g, *it, file, At(ptr, "overrides"), scope);
    if (auto it = node.find("hook"); it != node.end()) {
        std::string hp = At(ptr, "hook");
        // Looked up only when the value is a string, since get_ref throws on another type.
        auto h = it->is_string() ? Hooks().find(it->get_ref<const std::string&>()) : Hooks().end();
        if (!it->is_string()) {
            Error(file, hp, "expected a hook name");
        } else if (h == Hooks().end()) {
            Error(file, hp, "unknown hook '" + it->get<std::string>() + "'");
        } else {
            // A hook registered for this name always receives a Json; without "args" it is null.
            static const Json kNull;
            auto args = node.find("args");
            // A hook is outside code and may throw. Catching here keeps one failed hook from
            // ending the whole load.
            try {
                // Runs in the first pass: the children and plain values are in place, but deferred
                // references are not written yet. The hook of a template's root also runs before
                // the overrides of the node that placed it.
                h->second(*g, args == node.end() ? kNull : *args);
            } catch (const std::exception& e) {
                Error(file, hp, "hook '" + h->first + "' failed: " + e.what());
            } catch (...) {
                Error(file, hp, "hook '" + h->first + "' failed");
            }
        }
    } else if (node.contains("args")) {
        Error(file, At(ptr, "args"), "\"args\" without a \"hook\"");
    }
    // Last, so that the node's own value stands over what its template, an override or a hook has
    // set.
    if (auto it = node.find("active"); it != node.end()) SetObjectValue(*g, "active", *it, file, At(ptr, "active"));
    return g;
}

/// Runs a build inside the engine's deferral of Awake, so Awake and OnEnable come after both passes.
template <typename F>
void Deferring(F&& build) {
    SceneLoader::WithAwakeDeferred(build);
}

}  // namespace

// Pairs DeferAwake with ResumeAwake on both ways out. If an exception skipped the second call, the
// engine would stay in deferral after the failed build.
void SceneLoader::WithAwakeDeferred(const std::function<void()>& build) {
    Engine& e = Engine::Current();
    e.DeferAwake();
    try {
        build();
    } catch (...) {
        e.ResumeAwake();
        throw;
    }
    e.ResumeAwake();
}

SceneLoader::Limits& SceneLoader::limits() {
    static Limits l;
    return l;
}

// Registering a name again replaces the earlier hook.
void SceneLoader::RegisterHook(const std::string& name, Hook hook) { Hooks()[name] = std::move(hook); }
bool SceneLoader::HasHook(std::string_view name) { return Hooks().find(name) != Hooks().end(); }

namespace {
// Builds the objects of a parsed scene into the Result. A null document means that parsing failed
// and the error is already recorded.
void BuildScene(Session& s, SceneLoader::Result& r, const std::shared_ptr<const Json>& doc, const std::string& file) {
    if (!doc) return;
    if (!doc->is_object()) {
        s.Error(file, "", "expected a scene {\"scene\": …, \"objects\": […]}");
        return;
    }
    for (const auto& [key, value] : doc->items())
        if (key != "scene" && key != "objects" && !IsComment(key))
            s.Error(file, At("", key), "unknown key '" + key + "' (scene, objects)");
    auto objects = doc->find("objects");
    if (objects == doc->end() || !objects->is_array()) {
        s.Error(file, "/objects", "expected a list of objects");
        return;
    }
    // The outermost scope; scopes of templates placed in the scene link outward to it.
    Scope* scope = s.NewScope(nullptr);
    Deferring([&] {
        for (std::size_t i = 0; i < objects->size(); ++i)
            if (GameObject* g = s.BuildNode((*objects)[i], file, At("/objects", i), nullptr, scope, 0, 0)) {
                // The same root goes into two lists: one for the caller and one for the reference
                // search.
                r.roots.push_back(g);
                scope->roots.push_back(g);
            }
        // After the loop, so that an object can refer to one listed later in the file, and inside
        // the deferral, so that Awake finds the references written.
        s.ResolveDeferred();
    });
}

// Checks the outer shape and returns the root node. The pointer leads into doc, which the caller
// must keep alive. Unknown top-level keys are reported but do not stop the load.
const Json* TemplateRoot(Session& s, const Json& doc, const std::string& file) {
    if (!doc.is_object()) {
        s.Error(file, "", "expected a template {\"template\": …, \"root\": {…}}");
        return nullptr;
    }
    for (const auto& [key, value] : doc.items())
        if (key != "template" && key != "root" && !IsComment(key))
            s.Error(file, At("", key), "unknown key '" + key + "' (template, root)");
    auto root = doc.find("root");
    if (root == doc.end() || !root->is_object()) {
        s.Error(file, "/root", "expected the root object");
        return nullptr;
    }
    return &*root;
}

void BuildTemplateDoc(Session& s, SceneLoader::Result& r, const std::shared_ptr<const Json>& doc,
                      const std::string& file, const std::string& path, Transform* parent) {
    if (!doc) return;
    const Json* root = TemplateRoot(s, *doc, file);
    if (!root) return;
    Scope* scope = s.NewScope(nullptr);
    Deferring([&] {
        (void)path;
        // Nesting starts at 1, as this document is itself a template; a scene starts at 0.
        if (GameObject* g = s.BuildNode(*root, file, "/root", parent, scope, 0, 1)) {
            r.roots.push_back(g);
            scope->roots.push_back(g);
        }
        s.ResolveDeferred();
    });
}
}  // namespace

SceneLoader::Result SceneLoader::LoadScene(std::string_view file) {
    Result r;
    Session s(r);
    std::string f(file);
    // The parsed document is a temporary that lives until BuildScene returns, which covers the
    // second pass and its pointers into the JSON.
    BuildScene(s, r, s.ReadFile(f), f);
    return r;
}

// The file name serves as a label in error messages and is not opened. Templates named in the text
// are still loaded as usual.
SceneLoader::Result SceneLoader::LoadSceneText(std::string_view text, std::string_view file) {
    Result r;
    Session s(r);
    std::string f(file);
    BuildScene(s, r, s.Parse(text, f), f);
    return r;
}

// Reads the file anew instead of going through the Resources cache, so a changed file takes
// effect. Errors are returned to the caller in the Result.
SceneLoader::Result SceneLoader::BuildTemplate(std::string_view path, Transform* parent) {
    Result r;
    Session s(r);
    std::string p(path), f = p + ".template.json";
    BuildTemplateDoc(s, r, s.ReadFile(f), f, p, parent);
    return r;
}

SceneLoader::Result SceneLoader::BuildTemplateText(std::string_view text, std::string_view file, Transform* parent) {
    Result r;
    Session s(r);
    std::string f(file);
    BuildTemplateDoc(s, r, s.Parse(text, f), f, f, parent);
    return r;
}

// Resources calls this for a template path that has no registration and no loader. It parses and
// checks the file now but builds objects only when the template is used.
std::shared_ptr<Template> SceneLoader::LoadTemplateFile(const std::string& path) {
    std::string file = path + ".template.json";
    auto full = Resources::ContentPath(file);
    std::error_code ec;
    // Tested ahead of ReadFile, which would log an error. A missing file returns null instead, and
    // the caller decides whether to warn.
    if (full.empty() || !std::filesystem::is_regular_file(full, ec)) return nullptr;
    Result parse;
    Session s(parse);
    auto doc = s.ReadFile(file);
    if (!doc) return nullptr;
    const Json* root = TemplateRoot(s, *doc, file);
    if (!root) return nullptr;
    // The node alone, aliasing the document that owns it.
    std::shared_ptr<const Json> node(doc, root);
    // The builder owns the document through node and opens a new session on each run, so one
    // template can be built many times. Its Result ends with the call, so errors in the build
    // appear in the log alone.
    auto t = std::make_shared<Template>(
        [node, file]() -> GameObject* {
            Result r;
            Session session(r);
            Scope* scope = session.NewScope(nullptr);
            GameObject* g = session.BuildNode(*node, file, "/root", nullptr, scope, 0, 1);
            if (g) scope->roots.push_back(g);
            session.ResolveDeferred();  // Instantiate defers Awake around the whole builder
            return g;
        },
        path);
    // The source marks the template as coming from a file. Session::Instantiate then builds it
    // inside the running session and does not call the builder above.
    t->SetSource(node);
    return t;
}

// Writes an object tree in the form BuildNode reads. Values equal to the defaults are left out, so
// the output holds what was changed.
Json SceneLoader::WriteNode(const GameObject& object) {
    const ComponentRegistry& reg = ComponentRegistry::Global();
    // Default values of each class, read from a new component on a hidden scratch object.
    GameObject* scratch = GameObject::Create("~defaults");
    // Keeps the scratch object inactive while components are added to it for their defaults.
    scratch->SetActive(false);
    std::map<std::string, Json> defaults;
    // Reads a default once and keeps it under "Class.field". If the class cannot be added to the
    // scratch object, the default stays null and a non-null value is written out. The returned
    // pointer stays valid because std::map does not move its entries.
    auto defaultOf = [&](const std::string& cls, const Field& f) -> const Json* {
        std::string key = cls + "." + f.name;
        auto it = defaults.find(key);
        if (it == defaults.end()) {
            Json v;
            if (Component* c = cls == "Transform" ? &scratch->transform() : reg.Add(*scratch, cls)) {
                f.read(*c, v);
                // The component served one read. The scratch Transform belongs to its object and
                // must stay.
                if (c != &scratch->transform()) Destroy(c);
            }
            it = defaults.emplace(key, std::move(v)).first;
        }
        return &it->second;
    };
    // A std::function, because a lambda cannot name itself for the recursion into children.
    std::function<Json(const GameObject&)> write = [&](const GameObject& g) -> Json {
        Json n = Json::object();
        n["name"] = g.name();
        // This and the next lines skip the values a new object has anyway: tag "Untagged", layer
        // 0, active, and a pose at the origin without rotation or scaling.
        if (g.tag() != "Untagged") n["tag"] = g.tag();
        if (g.layer() != 0) n["layer"] = g.layer();
        if (!g.activeSelf()) n["active"] = false;
        const Transform& t = g.transform();
        if (t.localPosition() != Vector3::zero()) fields::Write(t.localPosition(), n["position"]);
        if (t.localRotation() != Quaternion::identity()) fields::Write(t.localRotation(), n["rotation"]);
        if (t.localScale() != Vector3::one()) fields::Write(t.localScale(), n["scale"]);
        if (t.hasRect()) {
            Json r;
            fields::Write(t.rect(), r);
            n["rect"] = r;
        }
        Json comps = Json::array();
        for (const auto& c : g.components()) {
            // The Transform is already covered by the pose keys above.
            if (c.get() == &t || !c->isAlive()) continue;
            std::string cls = reg.NameOf(*c);
            // A component whose class has no registered name could not be created again on
            // loading.
            if (cls.empty()) continue;
            Json fieldsJson = Json::object();
            for (const Field& f : c->Fields().fields()) {
                // Events, read-only fields and fields without a reader are left out, as they have
                // no value that could be read and set again.
                if (f.kind == FieldKind::Event || f.readOnly || !f.read) continue;
                Json v;
                f.read(*c, v);
                if (v != *defaultOf(cls, f)) fieldsJson[f.name] = v;
            }
            Json entry = {{"class", cls}};
            if (!fieldsJson.empty()) entry["fields"] = fieldsJson;
            comps.push_back(std::move(entry));
        }
        if (!comps.empty()) n["components"] = comps;
        Json children = Json::array();
        // Children are written in the order of the Transform, which BuildNode restores by creating
        // them in list order.
        for (Transform* ch : t.children())
            if (ch->gameObject().isAlive()) children.push_back(write(ch->gameObject()));
        if (!children.empty()) n["children"] = children;
        return n;
    };
    Json out = write(object);
    Destroy(scratch);
    return out;
}

bool SceneLoader::HasSceneFile(std::string_view sceneName) {
    // The name must be a plain file name, as it is joined to the directory without going through
    // ContentPath. "Menu" leads to Scenes/Menu.scene.json; a name with a slash or ".." gives false
    // and logs nothing.
    if (sceneName.empty() || sceneName.find('/') != std::string_view::npos ||
        sceneName.find("..") != std::string_view::npos)
        return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(
        Resources::contentDir() / "Scenes" / (std::string(sceneName) + ".scene.json"), ec);
}

std::vector<std::string> SceneLoader::SceneFileNames() {
    std::vector<std::string> out;
    std::error_code ec;
    const std::string suffix = ".scene.json";
    // The error_code forms do not throw. A missing Scenes directory sets ec and gives an empty
    // list, and an error on the way ends the loop with the names found so far.
    for (auto it = std::filesystem::directory_iterator(Resources::contentDir() / "Scenes", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string n = it->path().filename().string();
        // "Menu.scene.json" has 15 characters and the suffix 11, which leaves "Menu". The size
        // test drops a file called just ".scene.json", whose scene name would be empty.
        if (n.size() > suffix.size() && n.ends_with(suffix)) out.push_back(n.substr(0, n.size() - suffix.size()));
    }
    // Directory order is unspecified, so sorting gives the same list on each run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
