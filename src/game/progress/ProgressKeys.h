#pragma once
// The names of every saved-progress key. Both scenes read and write these keys in the store
// (engine::PlayerPrefs) at the moment of use; this is the one place that spells them.
//
// Types: every key holds an integer except "Sensitivity" and "SteerSpeed", which hold floats.
// An absent key reads 0; only "Inited" is ever tested for presence.

#include <string>
#include <utility>
#include <vector>

namespace game {

class ProgressKeys {
public:
    static constexpr int kCarCount = 5;           ///< Cars 1..5; car 1 is the starter car.
    static constexpr int kLevelCount = 60;        ///< Levels 1..60.
    static constexpr int kMainSeriesLevels = 50;  ///< Levels 1..50; 51..60 are the second series.

    // Single keys (int unless noted).
    static constexpr const char* Inited = "Inited";            ///< Present once the first-run set-up ran.
    static constexpr const char* Coin = "Coin";                ///< Coin balance.
    static constexpr const char* CarToShow = "CarToShow";      ///< Car 1..5 shown in the garage.
    static constexpr const char* ChosenCar = "ChosenCar";      ///< Car 1..5 the player drives.
    static constexpr const char* Oil = "Oil";                  ///< Fuel in percent, 0..100, shared by all cars.
    static constexpr const char* Audio = "Audio";              ///< Master volume step 0..5 (volume = step x 0.2).
    static constexpr const char* Control = "Control";          ///< On-screen control layout 1..4.
    static constexpr const char* LevelToOpen = "LevelToOpen";  ///< Level 1..60 the level scene builds.
    static constexpr const char* Connected = "Connected";      ///< 1 once the profile page was opened online.
    static constexpr const char* Sensitivity = "Sensitivity";  ///< Float: largest steering-wheel angle (deg), 200..500.
    static constexpr const char* SteerSpeed = "SteerSpeed";    ///< Float: wheel return speed (deg/frame), 10..100.
    static constexpr const char* CustomControls = "CustomControls";  ///< 1 once Sensitivity and SteerSpeed hold values.
    static constexpr const char* DontAsk = "DontAsk";                ///< 1 = never prompt for a rating again.
    static constexpr const char* AdCounter = "AdCounter";            ///< Full-screen promotions shown so far.

    /// The per-car families "Car" + c + suffix.
    enum class CarField {
        Owned,       ///< "Car"c: 1 = owned, 0 = not.
        Duration,    ///< "Car"c"Duration": condition in percent, 100 = intact.
        Texture,     ///< "Car"c"Texture": paint colour 1..4.
        Tire,        ///< "Car"c"Tire": tyre type 1..4.
        Engine,      ///< "Car"c"Engine": brake upgrade level 0..3.
        Manouvre,    ///< "Car"c"Manouvre": steering upgrade level 0..3.
        Suspension,  ///< "Car"c"Suspension": suspension upgrade level 0..3.
    };

    static bool IsCar(int car) { return car >= 1 && car <= kCarCount; }
    static bool IsLevel(int level) { return level >= 1 && level <= kLevelCount; }

    /// "Car" + car + suffix of `field`, e.g. Car(2, CarField::Tire) = "Car2Tire". Builds the name
    /// for any index; check IsCar first where an index out of range must select no key.
    static std::string Car(int car, CarField field = CarField::Owned);
    /// "Level" + level (1 = unlocked). Winning level 60 writes "Level61", so any index builds a name.
    static std::string Level(int level);
    /// "Star" + level: stars 0..3 of the most recent win.
    static std::string Star(int level);

    /// The first-run values in the order the set-up writes them ("Inited" not included: it is
    /// written last, after these). Keys that the first run leaves absent are not in the list.
    static const std::vector<std::pair<std::string, int>>& FirstRunValues();
};

}  // namespace game
