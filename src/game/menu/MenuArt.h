#pragma once
// The menu's own pictures, drawn in code: rounded panels made to the size of their element (so
// corners stay round however wide a panel is), and the icons of the menu's buttons, registered
// as sprites under "Menu/Icons/<name>" (coin, fuel, wrench, lock, arrowLeft, arrowRight, gear,
// person, play, video, close, speaker, trophy, list, paint, tyre, back, next, phone, games).

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

#include <string>
#include <vector>

namespace game {

/// Registers the icon sprites with Resources (again after Resources::ResetForTests).
void RegisterMenuArt();
/// The names of the registered icons.
const std::vector<std::string>& MenuIconNames();

/// Gives the Image on its object a rounded rectangle picture of `size` canvas units: a fill
/// (a vertical gradient from `fill` at the top to `fillBottom`), a border of `border` units in
/// `borderColor`, corners of `radius` units.
class RoundedPanel final : public engine::Component {
public:
    engine::Vector2 size{400, 200};                        ///< Canvas units the picture is made for
    float radius = 28.0f;                                  ///< Corner radius (canvas units)
    float border = 3.0f;                                   ///< Border width (canvas units), 0 for none
    engine::Color fill{0.08f, 0.09f, 0.12f, 0.92f};        ///< Top of the fill
    engine::Color fillBottom{0.05f, 0.06f, 0.08f, 0.92f};  ///< Bottom of the fill
    engine::Color borderColor{1.0f, 1.0f, 1.0f, 0.35f};

    void Start() override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
