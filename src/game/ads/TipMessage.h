#pragma once
// A notice over every scene: green text with a cyan shadow on a dark, padded box, shown for a few
// seconds of game time. While a notice shows, further ones are ignored.
//
//   game::TipMessage::Intance()->Tip("请先购买该车辆!", 2.0f);
//
// The box fits its text and stays inside the screen with a margin on every side, whatever the
// window's shape: a notice too wide for one line wraps to two and, if still too long, is drawn
// smaller.

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

class TipMessage final : public engine::Component {
public:
    /// Where the notice sits on a canvas (canvas units, positions of the centres from the
    /// canvas centre, y up).
    struct Layout {
        engine::Vector2 boxCentre;
        engine::Vector2 boxSize;
        engine::Vector2 textSize;  ///< The text's rectangle (the width it wraps at)
        int maxFontSize = 80;      ///< Best-fit limits of the text
        int minFontSize = 24;
        int fontSize = 80;  ///< The size the text is drawn at
        int lines = 1;
    };
    /// The notice's layout for a text on a canvas of `canvasSize` units.
    static Layout Fit(const std::string& text, engine::Vector2 canvasSize);

    /// The overlay; creates the object "TipMessage" (and its canvas "TipCanvas") on first use.
    static TipMessage* Intance();

    /// Shows tipMessage for hideCD seconds of game time, unless a notice is showing.
    void Tip(const std::string& tipMessage, float hideCD);
    /// Waits hideCD seconds of game time, then hides the notice.
    engine::Coroutine Hide(float hideCD);
    /// Builds the canvas, the hidden box "TipBox" and the hidden text element "tip".
    void Init();

    void Awake() override { Init(); }
    /// Refits the box when the window's size changed while a notice shows.
    void LateUpdate() override;
    void OnDestroy() override;

    /// True while a notice shows.
    bool isShowing() const;
    const engine::Text* tipText() const { return tip.get(); }

    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::Text> tip;
    engine::Ref<engine::GameObject> box;
    engine::CoroutineHandle co;

private:
    void Place();
    engine::Vector2 CanvasSize() const;

    engine::Vector2 placedFor{-1.0f, -1.0f};
    static engine::Ref<TipMessage> intance;
};

}  // namespace game
