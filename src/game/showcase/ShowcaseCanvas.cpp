#include "game/showcase/ShowcaseCanvas.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Debug.h"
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

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr const char* kCoinsLabel = "金币 ";

void DevLog(const std::string& line) {
  if (engine::CommandLine::dev()) engine::Debug::Log(line);
}

// A UI child with its rectangle.
GameObject* Element(const char* name, engine::Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 pivot, Vector2 position, Vector2 size) {
  GameObject* go = GameObject::Create(name, &parent);
  engine::RectData& r = go->transform().rect();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.pivot = pivot;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return go;
}

// A child filling its parent, inset by `inset` on every side.
GameObject* Fill(const char* name, engine::Transform& parent, float inset = 0.0f) {
  return Element(name, parent, Vector2(0, 0), Vector2(1, 1), Vector2(0.5f, 0.5f), Vector2(0, 0),
                 Vector2(-2 * inset, -2 * inset));
}

engine::Text* AddText(GameObject* go, const std::string& text, int size, Color color, engine::TextAnchor align) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}

// Pictures are drawn in code so the scene needs no files. Coverage of a soft edge at distance d.
float Edge(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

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
  tex->Apply();
  return std::make_shared<engine::Sprite>(tex);
}

std::shared_ptr<engine::Sprite> CoinSprite() {
  return MakeSprite(64, [](float dx, float dy, float r, float c) {
    const float a = Edge(r - c);
    const float rim = r > c * 0.78f ? 0.75f : 1.0f;
    const float light = 0.85f + 0.15f * (dy - dx) / c;
    return Color(1.0f * rim * light, 0.78f * rim * light, 0.2f * rim, a);
  });
}

std::shared_ptr<engine::Sprite> WheelSprite() {
  return MakeSprite(256, [](float dx, float dy, float r, float c) {
    const float outer = c, inner = c * 0.78f, hub = c * 0.2f;
    float a = std::min(Edge(r - outer), 1.0f - Edge(r - inner));  // the ring
    a = std::max(a, Edge(r - hub));                                // the hub
    // Three spokes: down, and up-left / up-right at 120° apart.
    for (float deg : {-90.0f, 30.0f, 150.0f}) {
      const float rad = deg * engine::Mathf::Deg2Rad;
      const float ux = std::cos(rad), uy = std::sin(rad);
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
  const int n = pcm.frequency / 20;  // 50 ms
  pcm.samples.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(pcm.frequency);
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

  void Start() override {
    m_group = gameObject().GetComponent<engine::CanvasGroup>();
    auto* trigger = gameObject().GetComponent<engine::EventTrigger>();
    trigger->Add(engine::PointerEventType::PointerDown, [this](engine::PointerEventData& d) {
      d.Use();
      isHold = true;
      m_last = Direction(d.position);
      DevLog("Showcase: wheel held");
    });
    trigger->Add(engine::PointerEventType::Drag, [this](engine::PointerEventData& d) {
      d.Use();
      const float now = Direction(d.position);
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
    transform().SetLocalEulerAngles(engine::Vector3(0.0f, 0.0f, -angle));
  }

 private:
  // Angle (degrees, counter-clockwise from +x) of the pointer around the wheel's centre.
  float Direction(Vector2 p) const {
    const engine::Vector3 c = transform().position();
    return std::atan2(p.y - c.y, p.x - c.x) * engine::Mathf::Rad2Deg;
  }
  engine::Ref<engine::CanvasGroup> m_group;
  float m_last = 0.0f;
};

}  // namespace

GameObject* BuildShowcaseCanvas() {
  const Color ink(0.96f, 0.97f, 1.0f);
  const Color gold(1.0f, 0.8f, 0.25f);

  GameObject* root = GameObject::Create("ShowcaseCanvas");
  root->AddComponent<engine::Canvas>();
  engine::Transform& canvas = root->transform();

  // Panel: title and coin counter.
  // Top right: the developer overlay takes the top-left corner.
  GameObject* panel = Element("Panel", canvas, Vector2(1, 1), Vector2(1, 1), Vector2(1, 1), Vector2(-40, -40),
                              Vector2(560, 260));
  auto* panelImage = panel->AddComponent<engine::Image>();
  panelImage->color = Color(0.06f, 0.08f, 0.12f, 0.9f);  // nearly opaque: the outline copies lie behind it
  auto* outline = panel->AddComponent<engine::Outline>();
  outline->effectColor = Color(1.0f, 0.8f, 0.25f, 0.8f);
  outline->effectDistance = Vector2(3, -3);

  GameObject* title = Element("Title", panel->transform(), Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1),
                              Vector2(0, -20), Vector2(-60, 110));
  AddText(title, "任务 1", 96, ink, engine::TextAnchor::MiddleLeft);
  auto* shadow = title->AddComponent<engine::Shadow>();
  shadow->effectDistance = Vector2(4, -4);
  shadow->effectColor = Color(0, 0, 0, 0.7f);

  GameObject* icon = Element("CoinIcon", panel->transform(), Vector2(0, 0), Vector2(0, 0), Vector2(0, 0),
                             Vector2(30, 30), Vector2(90, 90));
  icon->AddComponent<engine::Image>()->sprite = CoinSprite();

  GameObject* coins = Element("Coins", panel->transform(), Vector2(0, 0), Vector2(1, 0), Vector2(0, 0),
                              Vector2(140, 30), Vector2(-170, 90));
  engine::Text* coinText = AddText(coins, std::string(kCoinsLabel) + "0", 64, gold, engine::TextAnchor::MiddleLeft);
  coinText->resizeTextForBestFit = true;
  coinText->resizeTextMinSize = 24;
  coinText->resizeTextMaxSize = 72;

  // Button: adds a coin.
  GameObject* add = Element("AddCoin", canvas, Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), Vector2(40, 40),
                            Vector2(360, 130));
  add->AddComponent<engine::Image>()->color = Color(0.93f, 0.45f, 0.12f);
  add->AddComponent<engine::Shadow>()->effectDistance = Vector2(6, -6);
  auto* button = add->AddComponent<engine::Button>();
  AddText(Fill("Label", add->transform(), 10), "+1 金币", 60, Color::white(), engine::TextAnchor::MiddleCenter);
  auto* click = add->AddComponent<engine::AudioSource>();
  click->playOnAwake = false;
  click->clip = ClickClip();
  auto coinCount = std::make_shared<int>(0);
  engine::Ref<engine::Text> coinRef(coinText);
  engine::Ref<engine::AudioSource> clickRef(click);
  button->onClick.AddListener([coinCount, coinRef, clickRef] {
    ++*coinCount;
    if (engine::Text* t = coinRef.get()) t->text = kCoinsLabel + std::to_string(*coinCount);
    if (engine::AudioSource* s = clickRef.get()) s->Play();
    DevLog("Showcase: coins " + std::to_string(*coinCount));
  });

  // Slider: the master volume.
  GameObject* volume = Element("Volume", canvas, Vector2(0.5f, 0), Vector2(0.5f, 0), Vector2(0.5f, 0),
                               Vector2(0, 70), Vector2(640, 44));
  volume->AddComponent<engine::Image>()->color = Color(0.1f, 0.12f, 0.16f, 0.85f);
  GameObject* fillArea = Fill("FillArea", volume->transform(), 6);
  GameObject* fill = Fill("Fill", fillArea->transform());
  fill->AddComponent<engine::Image>()->color = Color(0.3f, 0.8f, 0.45f);
  fill->transform().rect().sizeDelta = Vector2(0, 0);
  GameObject* handleArea = Fill("HandleArea", volume->transform(), 0);
  handleArea->transform().rect().sizeDelta = Vector2(-44, 0);
  GameObject* handle = Element("Handle", handleArea->transform(), Vector2(0, 0), Vector2(0, 1), Vector2(0.5f, 0.5f),
                               Vector2(0, 0), Vector2(44, 20));
  handle->AddComponent<engine::Image>()->color = Color::white();
  auto* slider = volume->AddComponent<engine::Slider>();
  slider->fillRect = &fill->transform();
  slider->handleRect = &handle->transform();
  GameObject* volumeLabel = Element("Label", volume->transform(), Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 0),
                                    Vector2(0, 8), Vector2(0, 56));
  engine::Text* volumeText = AddText(volumeLabel, "Volume 100%", 44, ink, engine::TextAnchor::LowerCenter);
  engine::Ref<engine::Text> volumeRef(volumeText);
  slider->onValueChanged.AddListener([volumeRef](float v) {
    engine::AudioListener::volume = v;
    if (engine::Text* t = volumeRef.get()) t->text = "Volume " + std::to_string(std::lround(v * 100.0f)) + "%";
    char buf[48];
    std::snprintf(buf, sizeof buf, "Showcase: volume %.2f", static_cast<double>(v));
    DevLog(buf);
  });
  slider->SetValueWithoutNotify(1.0f);

  // Wheel: turns while dragged.
  GameObject* wheel = Element("Wheel", canvas, Vector2(1, 0), Vector2(1, 0), Vector2(0.5f, 0.5f),
                              Vector2(-270, 270), Vector2(420, 420));
  wheel->AddComponent<engine::Image>()->sprite = WheelSprite();
  wheel->AddComponent<engine::CanvasGroup>()->alpha = 0.55f;
  wheel->AddComponent<engine::EventTrigger>();
  wheel->AddComponent<ShowcaseWheel>();

  return root;
}

}  // namespace game
