#pragma once
// The changes of one or more frames that still have to reach the database: an optional wipe of
// every key first, then per key its new value or its deletion. Applying a batch twice gives the
// same file as applying it once, so a commit that failed half-way can simply be retried.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/store/StoreValue.h"

namespace engine {

class StoreBatch {
public:
    bool clearFirst = false;  ///< Wipe every key before applying `changes` (DeleteAll).
    /// Key -> new value, or nullopt for a deleted key. Sorted, so a commit writes in a stable order.
    std::map<std::string, std::optional<StoreValue>, std::less<>> changes;
    std::uint64_t serial = 0;  ///< Number of the last frame whose changes this batch holds.

    bool Empty() const { return !clearFirst && changes.empty(); }

    void Set(std::string_view key, StoreValue value);
    void Delete(std::string_view key);
    void DeleteAll();

    /// Folds the changes of a later batch into this one, as if both were applied in turn.
    void Merge(StoreBatch&& later);
};

}  // namespace engine
