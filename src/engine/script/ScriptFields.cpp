/*
 * Finds the component that answers for a field name on a script target, then reads, writes or
 * compares that field's value as text. Read, Write and EnumNames all go through Owner, so they
 * settle on the same component. Problems come back as messages, and Compare takes the text from
 * Read together with the names from EnumNames.
 */
#include "engine/script/ScriptFields.h"

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/script/Script.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Lets a flag take part in a numeric comparison: "true" against "1" compares 1 with 1.
bool AsNumber(const std::string& text, double& v) {
    if (text == "true") {
        v = 1.0;
        return true;
    }
    if (text == "false") {
        v = 0.0;
        return true;
    }
    return ParseNumber(text, v);
}

// The first component of the target whose class has the field.
Component* Owner(const ScriptTarget& target, const std::string& field, const Field*& found) {
    for (Component* c : ScriptTargets::ComponentsOf(target))
        if (const Field* f = c->Fields().Find(field)) {
            found = f;
            return c;
        }
    return nullptr;
}

// Names only the classes that have fields, and leaves the list out when there are none.
std::string NoField(const ScriptTarget& target, const std::string& targetName, const std::string& field) {
    std::string classes;
    for (Component* c : ScriptTargets::ComponentsOf(target))
        if (!c->Fields().fields().empty()) classes += (classes.empty() ? "" : ", ") + ScriptTargets::ClassName(*c);
    return "no field " + field + " on " + targetName +
           (classes.empty() ? "" : " (classes with fields: " + classes + ")");
}

}  // namespace

bool ScriptFields::Read(const ScriptTarget& target, const std::string& targetName, const std::string& field,
                        std::string& value, std::string& problem) {
    if (!target) {
        problem = "no target " + targetName + " (no such tag, path or active component class)";
        return false;
    }
    const Field* f = nullptr;
    Component* c = Owner(target, field, f);
    // Empty both when no component has the field and when the table gives no text for it; either
    // way the caller gets the NoField message.
    std::optional<std::string> text = c ? FieldTable::Get(*c, field) : std::nullopt;
    if (!text) {
        problem = NoField(target, targetName, field);
        return false;
    }
    value = *text;
    return true;
}

std::string ScriptFields::Write(const ScriptTarget& target, const std::string& targetName, const std::string& field,
                                const std::string& value) {
    if (!target) return "no target " + targetName + " (no such tag, path or active component class)";
    const Field* f = nullptr;
    Component* c = Owner(target, field, f);
    if (!c) return NoField(target, targetName, field);
    return FieldTable::Set(*c, field, value);
}

bool ScriptFields::Compare(const std::string& value, const std::string& op, const std::string& want,
                           const std::vector<std::string>& enumNames) {
    // An enumeration reads by name; a number compares with its index.
    std::string v = value;
    if (!enumNames.empty()) {
        double n = 0.0;
        const auto it = std::find(enumNames.begin(), enumNames.end(), value);
        // With the names Low, Mid, High, the value High and a wanted 2, v becomes "2" and compares
        // as a number; against a wanted High it stays text.
        if (it != enumNames.end() && ParseNumber(want, n)) v = std::to_string(it - enumNames.begin());
    }
    double a = 0.0, b = 0.0;
    if (AsNumber(v, a) && AsNumber(want, b)) {
        // Grows with the wanted number: 0.0001 up to 1, but 5 for 50000, so 50004 still equals
        // 50000. The strict < and > do not use it.
        const double tolerance = 1e-4 * std::max(1.0, std::fabs(b));
        if (op == "=") return std::fabs(a - b) <= tolerance;
        if (op == "<") return a < b;
        if (op == "<=") return a <= b + tolerance;
        if (op == ">") return a > b;
        if (op == ">=") return a >= b - tolerance;
        return false;
    }
    // Text has no order here, so <, <=, > and >= are false unless both sides read as numbers.
    return op == "=" && v == want;
}

std::vector<std::string> ScriptFields::EnumNames(const ScriptTarget& target, const std::string& field) {
    const Field* f = nullptr;
    Owner(target, field, f);
    return f ? f->enumNames : std::vector<std::string>{};
}

}  // namespace engine
