// The render, UI and audio classes (and the Showcase's own) as scene files see them: every field
// takes back what it reads, as JSON and as text.
#include "../../engine/core/FieldRoundTrip.h"

#include "engine/core/Engine.h"
#include "engine/platform/HeadlessDriver.h"
#include "game/showcase/ShowcaseComponents.h"

#include <gtest/gtest.h>

TEST(ComponentFields, RenderUiAndAudioFieldsRoundTrip) {
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    game::RegisterShowcaseComponents();
    for (const char* cls : {"Camera", "Light", "MeshRenderer", "ParticleEmitter", "Image", "Text", "Button", "Slider",
                            "EventTrigger", "AudioSource", "AudioListener", "ShowcaseCounter"})
        EXPECT_TRUE(engine::ComponentRegistry::Global().Has(cls)) << cls;
    EXPECT_EQ(coretest::FieldRoundTripProblems(), std::vector<std::string>{});
}
