#pragma once
// Figures a run reports: the app merges these entries into its JSON report (--report json).
// Scenarios put their results here. The app's own keys (frames, fixedSteps, gameTime, wallTime,
// scene) take precedence over entries of the same name.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

class RunReport {
public:
    /// A JSON value: number, integer, bool, string, or raw JSON text.
    struct Raw {
        std::string json;
    };
    using Value = std::variant<double, std::int64_t, bool, std::string, Raw>;

    static void Set(const std::string& key, double v);
    static void Set(const std::string& key, std::int64_t v);
    static void Set(const std::string& key, int v) { Set(key, static_cast<std::int64_t>(v)); }
    static void Set(const std::string& key, bool v);
    static void Set(const std::string& key, const std::string& v);
    static void Set(const std::string& key, const char* v) { Set(key, std::string(v)); }
    /// jsonText must be one valid JSON value (object, array …); the app checks it when merging.
    static void SetRaw(const std::string& key, const std::string& jsonText);
    static std::map<std::string, Value> entries();
    static void Clear();
};

}  // namespace engine
