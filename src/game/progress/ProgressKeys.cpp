/*
 * Builds the names under which progress is stored, from a prefix, a number and a suffix, and lists
 * the starting values of a new game under those same names. The list goes through Car, Level and
 * Star too, so its keys cannot drift from the ones they return. Nothing is written to the store
 * here.
 */
#include "game/progress/ProgressKeys.h"

namespace game {

namespace {
const char* Suffix(ProgressKeys::CarField field) {
    switch (field) {
        case ProgressKeys::CarField::Owned: return "";
        case ProgressKeys::CarField::Duration: return "Duration";
        case ProgressKeys::CarField::Texture: return "Texture";
        case ProgressKeys::CarField::Tire: return "Tire";
        case ProgressKeys::CarField::Engine: return "Engine";
        case ProgressKeys::CarField::Manouvre: return "Manouvre";
        case ProgressKeys::CarField::Suspension: return "Suspension";
    }
    return "";
}

// The number is not padded: Car(3, CarField::Duration) gives "Car3Duration" and Level(7) gives
// "Level7".
std::string Indexed(const char* prefix, int index, const char* suffix = "") {
    std::string key = prefix;
    key += std::to_string(index);
    key += suffix;
    return key;
}
}  // namespace

std::string ProgressKeys::Car(int car, CarField field) { return Indexed("Car", car, Suffix(field)); }
std::string ProgressKeys::Level(int level) { return Indexed("Level", level); }
std::string ProgressKeys::Star(int level) { return Indexed("Star", level); }

const std::vector<std::pair<std::string, int>>& ProgressKeys::FirstRunValues() {
    // The lambda runs once, on the first call; later calls return the same list, so the reference
    // stays valid.
    static const std::vector<std::pair<std::string, int>> values = [] {
        std::vector<std::pair<std::string, int>> v;
        v.emplace_back(Coin, 100);
        // Only car 1 starts with 1; the others get an explicit 0.
        for (int c = 1; c <= kCarCount; ++c) v.emplace_back(Car(c), c == 1 ? 1 : 0);
        v.emplace_back(CarToShow, 1);
        v.emplace_back(ChosenCar, 1);
        for (int c = 1; c <= kCarCount; ++c) v.emplace_back(Car(c, CarField::Duration), 100);
        v.emplace_back(Oil, 100);
        const std::pair<CarField, int> perCar[] = {{CarField::Texture, 1},
                                                   {CarField::Tire, 3},
                                                   {CarField::Engine, 0},
                                                   {CarField::Manouvre, 0},
                                                   {CarField::Suspension, 0}};
        // Goes field by field, each over all cars: every Texture entry comes before the first Tire
        // entry.
        for (const auto& [field, value] : perCar)
            for (int c = 1; c <= kCarCount; ++c) v.emplace_back(Car(c, field), value);
        v.emplace_back(Audio, 5);
        v.emplace_back(Control, 1);
        // Levels 51..60 and their stars stay absent: the menu opens level 51 at each start.
        for (int n = 1; n <= kMainSeriesLevels; ++n) v.emplace_back(Level(n), n == 1 ? 1 : 0);
        for (int n = 1; n <= kMainSeriesLevels; ++n) v.emplace_back(Star(n), 0);
        v.emplace_back(Connected, 0);
        return v;
    }();
    return values;
}

}  // namespace game
