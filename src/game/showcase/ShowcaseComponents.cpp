/*
 * Fills the global component registry with the engine's and the Showcase's classes, and describes
 * the spinner's editable fields by name.
 */
#include "game/showcase/ShowcaseComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"
#include "game/showcase/ShowcaseSpinner.h"

namespace game {

const engine::FieldTable& ShowcaseSpinner::Fields() const {
    static const auto table = engine::FieldTable::Of<ShowcaseSpinner>(
        {{"axis", &ShowcaseSpinner::axis}, {"degreesPerSecond", &ShowcaseSpinner::degreesPerSecond}},
        &Component::Fields());
    return table;
}

void RegisterShowcaseComponents() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
    // The spinner serves as the marker for the whole group, so a second call registers nothing. A
    // class added to the group belongs after this check.
    if (r.Has("ShowcaseSpinner")) return;
    engine::RegisterRenderComponents(r);
    engine::RegisterUiComponents(r);
    engine::RegisterAudioComponents(r);
    r.Register<ShowcaseSpinner>("ShowcaseSpinner");
    RegisterShowcaseCanvasComponents(r);
}

}  // namespace game
