/*
 * Collects named values of a run in one process-wide map. Each call takes the same mutex, so
 * threads may report at once. Setting a key again replaces its value, even with another type.
 */
#include "engine/core/RunReport.h"

#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
// Callers must hold g_mutex for as long as they use the reference.
std::map<std::string, RunReport::Value>& Entries() {
    static std::map<std::string, RunReport::Value> e;
    return e;
}
}  // namespace

void RunReport::Set(const std::string& key, double v) {
    std::lock_guard<std::mutex> l(g_mutex);
    Entries()[key] = v;
}
void RunReport::Set(const std::string& key, std::int64_t v) {
    std::lock_guard<std::mutex> l(g_mutex);
    Entries()[key] = v;
}
void RunReport::Set(const std::string& key, bool v) {
    std::lock_guard<std::mutex> l(g_mutex);
    Entries()[key] = v;
}
void RunReport::Set(const std::string& key, const std::string& v) {
    std::lock_guard<std::mutex> l(g_mutex);
    Entries()[key] = v;
}
void RunReport::SetRaw(const std::string& key, const std::string& jsonText) {
    std::lock_guard<std::mutex> l(g_mutex);
    // The Raw wrapper keeps JSON text apart from a plain string in the variant.
    Entries()[key] = Raw{jsonText};
}
std::map<std::string, RunReport::Value> RunReport::entries() {
    std::lock_guard<std::mutex> l(g_mutex);
    // Returns a copy, made before the lock is released.
    return Entries();
}
void RunReport::Clear() {
    std::lock_guard<std::mutex> l(g_mutex);
    Entries().clear();
}

}  // namespace engine
