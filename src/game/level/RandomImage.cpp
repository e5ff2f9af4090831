/*
 * Draws a number, logs it and puts the matching sprite on the image widget; the operation table
 * lets it be called by name.
 */
#include "game/level/RandomImage.h"

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/ui/Image.h"

namespace game {

const engine::OperationTable& RandomImage::Operations() const {
    static const auto table = engine::OperationTable::Of<RandomImage>({
        {"RandomSelectImage", &RandomImage::RandomSelectImage},
    });
    return table;
}

void RandomImage::RandomSelectImage() {
    // The upper bound is excluded, so 4 is never drawn.
    imageID = engine::Random::Range(1, 4);
    engine::Debug::Log("{}", imageID);
    selectedSprite = imageID == 1 ? Image1 : imageID == 2 ? Image2 : Image3;
    if (AdUI) AdUI->sprite = selectedSprite;
}

}  // namespace game
