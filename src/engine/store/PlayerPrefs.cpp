/*
 * Forwards static calls to a single ProgressStore held in a function-local static. Each call looks
 * the store up again, so the first one after Install already reaches the new store.
 */
#include "engine/store/PlayerPrefs.h"

namespace engine {

namespace {
std::unique_ptr<ProgressStore>& Current() {
    static std::unique_ptr<ProgressStore> store = std::make_unique<ProgressStore>();
    return store;
}
}  // namespace

ProgressStore& PlayerPrefs::Store() { return *Current(); }

std::unique_ptr<ProgressStore> PlayerPrefs::Install(std::unique_ptr<ProgressStore> store) {
    if (!store) store = std::make_unique<ProgressStore>();
    // After the swap the local holds the old store, which passes to the caller; a reference taken
    // earlier from Store() lives only as long as the caller keeps it.
    std::swap(store, Current());
    return store;
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Store().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }

}  // namespace engine
