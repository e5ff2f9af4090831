#pragma once
// A notice over every scene: one line of green text with a cyan shadow, shown for a few seconds
// of game time. While a notice shows, further ones are ignored.
//
//   game::TipMessage::Intance()->Tip("请先购买该车辆!", 2.0f);

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

class TipMessage final : public engine::Component {
public:
    /// The overlay; creates the object "TipMessage" (and its canvas "TipCanvas") on first use.
    static TipMessage* Intance();

    /// Shows tipMessage for hideCD seconds of game time, unless a notice is showing.
    void Tip(const std::string& tipMessage, float hideCD);
    /// Waits hideCD seconds of game time, then hides the notice.
    engine::Coroutine Hide(float hideCD);
    /// Builds the canvas and the hidden text element "tip".
    void Init();

    void Awake() override { Init(); }
    void OnDestroy() override;

    /// True while a notice shows.
    bool isShowing() const;
    const engine::Text* tipText() const { return tip.get(); }

    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::Text> tip;
    engine::CoroutineHandle co;

private:
    static engine::Ref<TipMessage> intance;
};

}  // namespace game
