/*
 * Applies rules to the saved progress directly in the PlayerPrefs store, keeping no copy of a
 * value, so a read sees the latest write. The per-car calls check the index before building a key
 * name.
 */
#include "game/progress/SavedProgress.h"

#include "engine/store/PlayerPrefs.h"

#include <array>
#include <string>

namespace game {

using engine::PlayerPrefs;

bool SavedProgress::RunFirstRunSetup() {
    if (PlayerPrefs::HasKey(ProgressKeys::Inited)) return false;
    for (const auto& [key, value] : ProgressKeys::FirstRunValues()) PlayerPrefs::SetInt(key, value);
    // Written after the loop, so a set-up cut short leaves the key absent and the next call writes
    // the values again.
    PlayerPrefs::SetInt(ProgressKeys::Inited, 1);
    return true;
}

void SavedProgress::ClampConditionAndFuel() {
    // Every frame of a level: the keys are made once.
    static const std::array<std::string, ProgressKeys::kCarCount> keys = [] {
        std::array<std::string, ProgressKeys::kCarCount> k;
        for (int c = 1; c <= ProgressKeys::kCarCount; ++c)
            k[static_cast<size_t>(c - 1)] = ProgressKeys::Car(c, ProgressKeys::CarField::Duration);
        return k;
    }();
    // Only a negative value causes a write; an absent key reads 0 and stays absent.
    for (const std::string& key : keys)
        if (PlayerPrefs::GetInt(key) < 0) PlayerPrefs::SetInt(key, 0);
    if (PlayerPrefs::GetInt(ProgressKeys::Oil) < 0) PlayerPrefs::SetInt(ProgressKeys::Oil, 0);
}

int SavedProgress::GetCarInt(int car, ProgressKeys::CarField field) {
    return ProgressKeys::IsCar(car) ? PlayerPrefs::GetInt(ProgressKeys::Car(car, field)) : 0;
}

void SavedProgress::SetCarInt(int car, ProgressKeys::CarField field, int value) {
    if (ProgressKeys::IsCar(car)) PlayerPrefs::SetInt(ProgressKeys::Car(car, field), value);
}

}  // namespace game
