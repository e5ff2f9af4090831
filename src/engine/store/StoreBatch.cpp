/*
 * Holds at most one outcome per key, value or deletion, so a newer call replaces what the batch
 * held for that key.
 */
#include "engine/store/StoreBatch.h"

namespace engine {

void StoreBatch::Set(std::string_view key, StoreValue value) {
    auto it = changes.find(key);
    if (it == changes.end())
        changes.emplace(std::string(key), value);
    else
        it->second = value;
}

void StoreBatch::Delete(std::string_view key) {
    // A key absent from the batch still gets a deletion entry, because the database may hold it
    // from an earlier commit.
    auto it = changes.find(key);
    if (it == changes.end())
        changes.emplace(std::string(key), std::nullopt);
    else
        it->second = std::nullopt;
}

void StoreBatch::DeleteAll() {
    clearFirst = true;
    changes.clear();
}

void StoreBatch::Merge(StoreBatch&& later) {
    // A later wipe covers this batch's changes too: a=1 here, then DeleteAll and b=2 there, leaves
    // the wipe and b=2.
    if (later.clearFirst) {
        clearFirst = true;
        changes = std::move(later.changes);
    } else {
        for (auto& [key, value] : later.changes) changes.insert_or_assign(key, value);
    }
    if (later.serial > serial) serial = later.serial;
}

}  // namespace engine
