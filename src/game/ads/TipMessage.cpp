/*
 * Shows one short notice at a time on its own canvas above the scenes and hides it after a delay.
 * Init builds the canvas, box and text once, inactive; until then Tip does nothing. Tip sets the
 * text, has Place apply the sizes computed by Fit, shows both objects and starts the Hide
 * coroutine. While the notice is up, LateUpdate places it again if the canvas size has changed.
 * Whether the text object is active serves as the showing state.
 */
#include "game/ads/TipMessage.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

engine::Ref<TipMessage> TipMessage::intance;

namespace {

// Shared by measuring and layout, so both use the same wrapping and alignment. Fit passes size 0
// for the best-fit search, which gets its range from the minimum and maximum arguments.
engine::TextLayoutSettings NoticeSettings(engine::Vector2 rect, float size) {
    engine::TextLayoutSettings s;
    s.size = size;
    s.width = rect.x;
    s.height = rect.y;
    s.wrap = true;
    s.alignment = engine::TextAnchor::MiddleCenter;
    return s;
}

}  // namespace

TipMessage::Layout TipMessage::Fit(const std::string& text, engine::Vector2 canvasSize) {
    const float w = std::max(canvasSize.x, 1.0f), h = std::max(canvasSize.y, 1.0f);
    Layout out;
    // 80 units on a 1920 x 1080 canvas, less on a smaller or narrower one.
    const float k = std::min(w / 1920.0f, h / 1080.0f);
    // On a 1280 x 720 canvas k is 0.667, giving a largest size of 53 and a smallest of 24. On tiny
    // canvases the floors of 16 and 12 apply.
    out.maxFontSize = std::clamp(static_cast<int>(std::lround(80.0f * k)), 16, 80);
    out.minFontSize = std::max(12, static_cast<int>(std::lround(out.maxFontSize * 0.45f)));
    const float size = static_cast<float>(out.maxFontSize);
    const float padX = std::round(size * 0.6f), padY = std::round(size * 0.3f);
    // The margin is the larger of half the font size and 4% of the width. At 1280 x 720 that is
    // 51, with 32 of side padding, so 1280 - 2 * 83 = 1114 units remain for the text.
    const float margin = std::max(std::round(size * 0.5f), std::round(w * 0.04f));
    const float inner = std::max(w - 2.0f * (margin + padX), size);

    const std::u32string codePoints = engine::DecodeUtf8(text);
    const ImFont* font = engine::UiFont::Current();
    std::vector<engine::TextLine> lines;
    // Room for two lines at the largest size; a longer notice gets a smaller size.
    out.textSize = engine::Vector2(inner, engine::TextLayout::BlockHeight(2, NoticeSettings({}, size), font));
    out.fontSize = engine::TextLayout::BestFitSize(codePoints, NoticeSettings(out.textSize, 0.0f), out.minFontSize,
                                                   out.maxFontSize, font, lines);
    const engine::TextLayoutSettings drawn = NoticeSettings(out.textSize, static_cast<float>(out.fontSize));
    // The box is measured from this layout at the chosen size, so it hugs the widest line instead
    // of filling the whole text area.
    engine::TextLayout::Layout(codePoints, drawn, font, lines);
    float widest = 0.0f;
    for (const engine::TextLine& line : lines) widest = std::max(widest, line.width);
    // Empty text still gets a box one line high.
    out.lines = std::max<int>(1, static_cast<int>(lines.size()));
    const float blockHeight = engine::TextLayout::BlockHeight(static_cast<size_t>(out.lines), drawn, font);
    out.boxSize = engine::Vector2(std::ceil(widest + 2.0f * padX), std::ceil(blockHeight + 2.0f * padY));

    // A fifth of the height above the centre, but never closer to an edge than the margin.
    const float limit = std::max(0.0f, h * 0.5f - margin - out.boxSize.y * 0.5f);
    out.boxCentre = engine::Vector2(0.0f, std::min(std::floor(h / 5.0f), limit));
    return out;
}

TipMessage* TipMessage::Intance() {
    // If the cached component has been destroyed, a new object is created, so callers should not
    // keep the pointer for long.
    if (TipMessage* t = intance.get()) return t;
    engine::GameObject* go = engine::GameObject::Create("TipMessage");
    engine::DontDestroyOnLoad(go);
    intance = go->AddComponent<TipMessage>();
    return intance.get();
}

void TipMessage::Init() {
    // A second call changes nothing while the canvas exists.
    if (canvas) return;
    int width = engine::Input::screenWidth(), height = engine::Input::screenHeight();
    if (width <= 0 || height <= 0) {  // no screen yet (headless): the reference size
        width = 1920;
        height = 1080;
    }
    engine::GameObject* canvasGo = engine::GameObject::Create("TipCanvas");
    engine::DontDestroyOnLoad(canvasGo);
    auto* c = canvasGo->AddComponent<engine::Canvas>();
    // The reference is the screen size at this moment; later changes of the window are handled
    // through CanvasSize.
    c->referenceResolution = engine::Vector2(static_cast<float>(width), static_cast<float>(height));
    c->sortingOrder = 31000;  // over every scene's canvases
    canvas = canvasGo;

    engine::GameObject* boxGo = engine::GameObject::Create("TipBox", &canvasGo->transform());
    engine::RectData& b = boxGo->transform().rect();
    b.anchorMin = b.anchorMax = b.pivot = engine::Vector2(0.5f, 0.5f);
    auto* back = boxGo->AddComponent<engine::Image>();
    back->color = engine::Color(0.05f, 0.06f, 0.08f, 0.88f);
    // Neither the box nor the text takes pointer hits, so buttons under the notice stay usable.
    back->raycastTarget = false;
    auto* border = boxGo->AddComponent<engine::Outline>();
    border->effectColor = engine::Color(1.0f, 1.0f, 1.0f, 0.3f);
    border->effectDistance = engine::Vector2(2.0f, 2.0f);
    box = boxGo;
    boxGo->SetActive(false);

    engine::GameObject* tipGo = engine::GameObject::Create("tip", &canvasGo->transform());
    engine::RectData& r = tipGo->transform().rect();
    r.anchorMin = r.anchorMax = r.pivot = engine::Vector2(0.5f, 0.5f);
    // Starting values only: Place sets position, size and best-fit limits again before the notice
    // is shown.
    r.anchoredPosition = engine::Vector2(0.0f, std::floor(static_cast<float>(height) / 5.0f));
    r.sizeDelta = engine::Vector2(static_cast<float>(width), 120.0f);
    auto* t = tipGo->AddComponent<engine::Text>();
    t->fontSize = 80;
    t->resizeTextForBestFit = true;
    t->resizeTextMaxSize = 80;
    t->color = engine::Color(0.0f, 1.0f, 0.0f, 1.0f);
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->horizontalWrap = true;
    t->raycastTarget = false;
    auto* shadow = tipGo->GetComponent<engine::Shadow>();
    if (!shadow) shadow = tipGo->AddComponent<engine::Shadow>();
    shadow->effectColor = engine::Color(0.0f, 1.0f, 1.0f, 1.0f);
    shadow->effectDistance = engine::Vector2(3.0f, -3.0f);
    tip = t;
    tipGo->SetActive(false);
}

// Gives the size in canvas units, the screen size divided by the canvas scale, which is what Fit
// expects. Without a canvas it returns 1920 x 1080; without a screen it uses the reference
// resolution.
engine::Vector2 TipMessage::CanvasSize() const {
    const engine::GameObject* go = canvas.get();
    const engine::Canvas* c = go ? go->GetComponent<engine::Canvas>() : nullptr;
    if (c == nullptr) return engine::Vector2(1920.0f, 1080.0f);
    engine::Vector2 screen(static_cast<float>(engine::Input::screenWidth()),
                           static_cast<float>(engine::Input::screenHeight()));
    if (screen.x <= 0.0f || screen.y <= 0.0f) screen = c->referenceResolution;
    const float scale = engine::Canvas::ScaleFor(screen, c->referenceResolution, c->matchWidthOrHeight);
    return engine::Vector2(screen.x / scale, screen.y / scale);
}

void TipMessage::Place() {
    engine::Text* t = tip.get();
    if (!t) return;
    // Remembered so that LateUpdate can tell when this placement no longer matches the canvas.
    placedFor = CanvasSize();
    const Layout l = Fit(t->text, placedFor);
    t->resizeTextMaxSize = l.maxFontSize;
    t->resizeTextMinSize = l.minFontSize;
    engine::RectData& r = t->gameObject().transform().rect();
    r.anchoredPosition = l.boxCentre;
    r.sizeDelta = l.textSize;
    if (auto* shadow = t->gameObject().GetComponent<engine::Shadow>()) {
        // The shadow shrinks with the font: size 80 gives an offset of 3, size 53 gives 2, and
        // small sizes stay at 1.
        const float d = std::max(1.0f, std::round(static_cast<float>(l.maxFontSize) / 27.0f));
        shadow->effectDistance = engine::Vector2(d, -d);
    }
    if (engine::GameObject* b = box.get()) {
        engine::RectData& br = b->transform().rect();
        br.anchoredPosition = l.boxCentre;
        br.sizeDelta = l.boxSize;
    }
}

bool TipMessage::isShowing() const {
    engine::Text* t = tip.get();
    return t && t->gameObject().activeSelf();
}

void TipMessage::Tip(const std::string& tipMessage, float hideCD) {
    engine::Text* t = tip.get();
    // A notice that arrives while another is showing is dropped, and the running delay is not
    // extended.
    if (!t || isShowing()) return;
    t->text = tipMessage;
    // The text must be set first, because Place measures it.
    Place();
    if (engine::GameObject* b = box.get()) b->SetActive(true);
    t->gameObject().SetActive(true);
    // An earlier Hide may still be waiting if the text was hidden some other way; left running, it
    // would cut the new notice short.
    if (co.running()) StopCoroutine(co);
    co = StartCoroutine(Hide(hideCD));
}

void TipMessage::LateUpdate() {
    if (isShowing() && CanvasSize() != placedFor) Place();
}

engine::Coroutine TipMessage::Hide(float hideCD) {
    co_await engine::WaitForSeconds{hideCD};
    // The references are read after the wait, since the objects may have been destroyed in the
    // meantime.
    if (engine::Text* t = tip.get()) t->gameObject().SetActive(false);
    if (engine::GameObject* b = box.get()) b->SetActive(false);
}

void TipMessage::OnDestroy() {
    // The canvas is a separate object that survives scene loads, so it would outlast this
    // component; the box and text are its children and go with it.
    if (engine::GameObject* c = canvas.get()) engine::Destroy(c);
}

}  // namespace game
