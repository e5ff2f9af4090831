/*
 * Draws two sprites and synthesises a click in memory, defines three UI components, and builds the
 * canvas from a template once both sets are registered. Pointer events reach the wheel through
 * handlers it adds in Start; they change its angle and hold flag, and Update turns these into
 * rotation and opacity. The counter and volume components expose operations by name, and each
 * writes its result to a label it refers to. State changes also go to the log in dev mode.
 */
#include "game/showcase/ShowcaseCanvas.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/FieldTable.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/showcase/ShowcaseComponents.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace game {
namespace {

using engine::Color;
using engine::GameObject;

constexpr const char* kCoinsLabel = "金币 ";

// Callers build the string before the dev check, so keep calls on state changes rather than in
// per-frame code.
void DevLog(const std::string& line) {
    if (engine::CommandLine::dev()) engine::Debug::Log(line);
}

// Pictures are drawn in code so the scene needs no files. Coverage of a soft edge at distance d.
float Edge(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Calls shade(dx, dy, r, c) for each pixel, with offsets measured from the picture's centre and dy
// growing upward. For size 64, c is 31.5, so dx runs from -31.5 to 31.5 and no pixel lies exactly
// on the centre.
std::shared_ptr<engine::Sprite> MakeSprite(int size, const auto& shade) {
    auto tex = std::make_shared<engine::Texture>(size, size, Color::clear());
    tex->name = "ShowcaseUi";
    tex->filterMode = engine::Texture::FilterMode::Bilinear;
    tex->wrapMode = engine::Texture::WrapMode::Clamp;
    const float c = (static_cast<float>(size) - 1.0f) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
            tex->SetPixel(x, y, shade(dx, dy, std::sqrt(dx * dx + dy * dy), c));
        }
    }
    // SetPixel only edits the pixel data; Apply makes the finished picture take effect in the
    // texture.
    tex->Apply();
    return std::make_shared<engine::Sprite>(tex);
}

std::shared_ptr<engine::Sprite> CoinSprite() {
    return MakeSprite(64, [](float dx, float dy, float r, float c) {
        // Coverage fades over one pixel: r = c gives 0.5, and r = c + 0.5 gives 0.
        const float a = Edge(r - c);
        const float rim = r > c * 0.78f ? 0.75f : 1.0f;
        // Brightens toward the upper left, where dy - dx is largest, and darkens toward the lower
        // right. The centre gets 0.85.
        const float light = 0.85f + 0.15f * (dy - dx) / c;
        return Color(1.0f * rim * light, 0.78f * rim * light, 0.2f * rim, a);
    });
}

std::shared_ptr<engine::Sprite> WheelSprite() {
    return MakeSprite(256, [](float dx, float dy, float r, float c) {
        const float outer = c, inner = c * 0.78f, hub = c * 0.2f;
        // The smaller of the two coverages keeps only what is inside the outer circle and outside
        // the inner one. Later parts join by max, so overlapping soft edges do not add up.
        float a = std::min(Edge(r - outer), 1.0f - Edge(r - inner));  // the ring
        a = std::max(a, Edge(r - hub));                               // the hub
        // Three spokes: down, and up-left / up-right at 120° apart.
        for (float deg : {-90.0f, 30.0f, 150.0f}) {
            const float rad = deg * engine::Mathf::Deg2Rad;
            const float ux = std::cos(rad), uy = std::sin(rad);
            // Projects the pixel onto the spoke's direction and its normal. Requiring along > 0
            // keeps half of the line, so each angle gives one spoke and not a full diameter; the
            // extra pixel past inner closes the seam with the ring.
            const float along = dx * ux + dy * uy, across = std::fabs(-dx * uy + dy * ux);
            if (along > 0.0f && r < inner + 1.0f) a = std::max(a, Edge(across - c * 0.07f));
        }
        // A red mark at the top of the ring shows the turn.
        const bool mark = dy > inner - 2.0f && std::fabs(dx) < c * 0.12f;
        if (mark && a > 0.0f) return Color(0.9f, 0.15f, 0.1f, a);
        return Color(0.16f, 0.17f, 0.2f, a);
    });
}

std::shared_ptr<engine::AudioClip> ClickClip() {
    engine::PcmData pcm;
    pcm.channels = 1;
    pcm.frequency = 22050;
    // Integer division gives 1102 samples, just under 50 ms.
    const int n = pcm.frequency / 20;  // 50 ms
    pcm.samples.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(pcm.frequency);
        // Falls from 1 to almost 0 and is squared below, so the tone dies away without an abrupt
        // end. Halfway through, the amplitude is 0.25 * 12000 = 3000, well within int16 range.
        const float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(n);
        pcm.samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::sin(t * 2.0f * 3.14159265f * 1200.0f) * envelope * envelope * 12000.0f);
    }
    return engine::AudioClip::Create("ShowcaseClick", std::move(pcm));
}

// The wheel: held from a pointer-down until a drag ends; while dragged it turns with the pointer.
class ShowcaseWheel final : public engine::Component {
public:
    float angle = 0.0f;  // degrees, positive = clockwise on screen
    bool isHold = false;

    // Needs an EventTrigger on the same object, since it is used unchecked; the CanvasGroup is
    // optional. The handlers capture this component.
    void Start() override {
        m_group = gameObject().GetComponent<engine::CanvasGroup>();
        auto* trigger = gameObject().GetComponent<engine::EventTrigger>();
        trigger->Add(engine::PointerEventType::PointerDown, [this](engine::PointerEventData& d) {
            d.Use();
            isHold = true;
            // Taking the grab direction as the starting point means the first drag event adds only
            // the movement since the press, so the wheel does not jump to the pointer.
            m_last = Direction(d.position);
            DevLog("Showcase: wheel held");
        });
        trigger->Add(engine::PointerEventType::Drag, [this](engine::PointerEventData& d) {
            d.Use();
            const float now = Direction(d.position);
            // Arguments run from new to old, so a clockwise move counts as positive: from 90° to
            // 45° adds 45. DeltaAngle takes the short way round, so crossing the ±180° seam from
            // -170° to 170° adds 20, not -340. The sum is not wrapped and can pass 360 over
            // several turns.
            angle += engine::Mathf::DeltaAngle(now, m_last);  // screen angles grow counter-clockwise
            m_last = now;
        });
        trigger->Add(engine::PointerEventType::EndDrag, [this](engine::PointerEventData&) {
            isHold = false;
            DevLog("Showcase: wheel released");
            DevLog("Showcase: wheel angle " + std::to_string(static_cast<int>(std::lround(angle))));
        });
    }

    void Update() override {
        if (m_group) m_group->alpha = isHold ? 1.0f : 0.55f;
        // Negated because a positive z rotation is counter-clockwise on screen while angle counts
        // clockwise.
        transform().SetLocalEulerAngles(engine::Vector3(0.0f, 0.0f, -angle));
    }

private:
    // Angle (degrees, counter-clockwise from +x) of the pointer around the wheel's centre.
    float Direction(engine::Vector2 p) const {
        // The pointer and the transform must share one coordinate space with y up for this
        // difference to make sense.
        const engine::Vector3 c = transform().position();
        return std::atan2(p.y - c.y, p.x - c.x) * engine::Mathf::Rad2Deg;
    }
    engine::Ref<engine::CanvasGroup> m_group;
    float m_last = 0.0f;
};

// The coin counter: the button's click adds a coin to the label and plays the click.
class ShowcaseCounter final : public engine::Component {
public:
    engine::Ref<engine::Text> label;         ///< Shows "金币 <count>"
    engine::Ref<engine::AudioSource> click;  ///< Played on each coin
    int coins = 0;

    // Counts first, so the label and log show the new total. Label and sound are each optional;
    // the count rises without them.
    void AddCoin() {
        ++coins;
        if (engine::Text* t = label.get()) t->text = kCoinsLabel + std::to_string(coins);
        if (engine::AudioSource* s = click.get()) s->Play();
        DevLog("Showcase: coins " + std::to_string(coins));
    }
    // The table is built on first use and shared by all instances. The string is the name by which
    // data calls the method, so renaming it breaks whatever refers to it.
    const engine::OperationTable& Operations() const override {
        static const auto table = engine::OperationTable::Of<ShowcaseCounter>({{"AddCoin", &ShowcaseCounter::AddCoin}});
        return table;
    }
    const engine::FieldTable& Fields() const override {
        // Passing the base class's table keeps the inherited fields reachable beside these.
        static const auto table = engine::FieldTable::Of<ShowcaseCounter>({{"label", &ShowcaseCounter::label},
                                                                           {"click", &ShowcaseCounter::click},
                                                                           {"coins", &ShowcaseCounter::coins}},
                                                                          &Component::Fields());
        return table;
    }
};

// The volume slider's value is the master volume; its label reads it out.
class ShowcaseVolume final : public engine::Component {
public:
    engine::Ref<engine::Text> label;  ///< Shows "Volume <percent>%"

    // Sets the class-wide listener volume, so it affects all sound, not just this canvas. The
    // label rounds to whole percent: 0.756 reads "Volume 76%".
    void SetVolume(float v) {
        engine::AudioListener::volume = v;
        if (engine::Text* t = label.get()) t->text = "Volume " + std::to_string(std::lround(v * 100.0f)) + "%";
        char buf[48];
        std::snprintf(buf, sizeof buf, "Showcase: volume %.2f", static_cast<double>(v));
        DevLog(buf);
    }
    const engine::OperationTable& Operations() const override {
        static const auto table =
            engine::OperationTable::Of<ShowcaseVolume>({{"SetVolume", &ShowcaseVolume::SetVolume}});
        return table;
    }
    const engine::FieldTable& Fields() const override {
        static const auto table =
            engine::FieldTable::Of<ShowcaseVolume>({{"label", &ShowcaseVolume::label}}, &Component::Fields());
        return table;
    }
};

}  // namespace

// Each string is the class name a template uses to create the component, so it must match the
// content files.
void RegisterShowcaseCanvasComponents(engine::ComponentRegistry& r) {
    r.Register<ShowcaseWheel>("ShowcaseWheel")
        .Register<ShowcaseCounter>("ShowcaseCounter")
        .Register<ShowcaseVolume>("ShowcaseVolume");
}

void RegisterShowcaseCanvasResources() {
    // The coin stands for the whole set: if it is present, the other two are taken as registered
    // as well. Anything new belongs below this check.
    if (engine::Resources::TryLoad<engine::Sprite>("Showcase/coin")) return;  // once per process
    engine::Resources::Register("Showcase/coin", CoinSprite());
    engine::Resources::Register("Showcase/wheelPicture", WheelSprite());
    engine::Resources::Register("Showcase/click", ClickClip());
}

// Both registrations must come before the template is built, because it refers to classes and
// resources by name. Repeated calls are fine, as each registration checks for earlier work.
// Returns null when the template yields no root, and otherwise the first one.
GameObject* BuildShowcaseCanvas() {
    RegisterShowcaseComponents();
    RegisterShowcaseCanvasResources();
    engine::SceneLoader::Result r = engine::SceneLoader::BuildTemplate("Showcase/Canvas");
    return r.roots.empty() ? nullptr : r.roots.front();
}

}  // namespace game
