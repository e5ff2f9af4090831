#pragma once
// The game's access to the saved progress: static calls on the current store, read and written
// at the moment of use. Until a file-backed store is installed (at game start), the current store
// is a memory-only one, so tests and headless scenes without a data directory just work.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/store/ProgressStore.h"

namespace engine {

class PlayerPrefs {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static bool HasKey(std::string_view key);
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    /// The current store.
    static ProgressStore& Store();
    /// Makes `store` current (null: a fresh memory-only store) and returns the previous one.
    static std::unique_ptr<ProgressStore> Install(std::unique_ptr<ProgressStore> store);
};

}  // namespace engine
