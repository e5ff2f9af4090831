#include "engine/script/ScriptFields.h"

#include "engine/script/Script.h"

#include <cmath>

namespace engine {

namespace {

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

}  // namespace

bool ScriptFields::Read(const ScriptTarget& target, const std::string& targetName, const std::string& field,
                        std::string& value, std::string& problem) {
    (void)value;
    if (!target) {
        problem = "no target " + targetName + " (no such tag, path or active component class)";
        return false;
    }
    problem = "no field " + field + " on " + targetName;
    return false;
}

std::string ScriptFields::Write(const ScriptTarget& target, const std::string& targetName, const std::string& field,
                                const std::string& value) {
    (void)value;
    if (!target) return "no target " + targetName + " (no such tag, path or active component class)";
    return "no field " + field + " on " + targetName;
}

bool ScriptFields::Compare(const std::string& value, const std::string& op, const std::string& want) {
    double a = 0.0, b = 0.0;
    if (AsNumber(value, a) && AsNumber(want, b)) {
        const double tolerance = 1e-4 * std::max(1.0, std::fabs(b));
        if (op == "=") return std::fabs(a - b) <= tolerance;
        if (op == "<") return a < b;
        if (op == "<=") return a <= b + tolerance;
        if (op == ">") return a > b;
        if (op == ">=") return a >= b - tolerance;
        return false;
    }
    return op == "=" && value == want;
}

}  // namespace engine
