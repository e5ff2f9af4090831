#pragma once
// RandomImage: picks one of three promotion pictures at random and shows it on its image widget.

#include "engine/core/Component.h"

#include <memory>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace game {

class RandomImage : public engine::Component {
public:
    int imageID = 0;                                 ///< The picture drawn, 1 … 3
    std::shared_ptr<engine::Sprite> Image1;          ///< (scene)
    std::shared_ptr<engine::Sprite> Image2;          ///< (scene)
    std::shared_ptr<engine::Sprite> Image3;          ///< (scene)
    std::shared_ptr<engine::Sprite> selectedSprite;  ///< The chosen picture
    engine::Image* AdUI = nullptr;                   ///< (scene) The widget that shows it

    /// Draws imageID uniformly from 1, 2 and 3, logs it and shows the picture on AdUI.
    void RandomSelectImage();

    const engine::OperationTable& Operations() const override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
