#include "game/progress/SavedProgress.h"

#include "engine/store/PlayerPrefs.h"

namespace game {

using engine::PlayerPrefs;

bool SavedProgress::RunFirstRunSetup() {
    if (PlayerPrefs::HasKey(ProgressKeys::Inited)) return false;
    for (const auto& [key, value] : ProgressKeys::FirstRunValues()) PlayerPrefs::SetInt(key, value);
    PlayerPrefs::SetInt(ProgressKeys::Inited, 1);
    return true;
}

void SavedProgress::ClampConditionAndFuel() {
    for (int c = 1; c <= ProgressKeys::kCarCount; ++c) {
        const std::string key = ProgressKeys::Car(c, ProgressKeys::CarField::Duration);
        if (PlayerPrefs::GetInt(key) < 0) PlayerPrefs::SetInt(key, 0);
    }
    if (PlayerPrefs::GetInt(ProgressKeys::Oil) < 0) PlayerPrefs::SetInt(ProgressKeys::Oil, 0);
}

int SavedProgress::GetCarInt(int car, ProgressKeys::CarField field) {
    return ProgressKeys::IsCar(car) ? PlayerPrefs::GetInt(ProgressKeys::Car(car, field)) : 0;
}

void SavedProgress::SetCarInt(int car, ProgressKeys::CarField field, int value) {
    if (ProgressKeys::IsCar(car)) PlayerPrefs::SetInt(ProgressKeys::Car(car, field), value);
}

}  // namespace game
