#pragma once
// The loading overlays and helpers of the level start: LoadingScreen (a picture over the whole
// screen), LoadingScreen2 (the scene's "ImageLS"), LoadingIcon (a spinner turned every frame) and
// LoadScene (tells the publisher's bridge which scene this is). The first three live across scene
// loads once created; a second LoadingScreen or LoadingScreen2 arriving with a new scene removes
// itself and hides the existing one.

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"

#include <memory>
#include <string>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace game {

class LoadingScreen final : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> texture;  ///< The picture (scene)
    static inline engine::Ref<LoadingScreen> instance;
    void Awake() override;
    const engine::FieldTable& Fields() const override;
    static void show();
    static void hide();

private:
    engine::Ref<engine::GameObject> m_overlay;
};

class LoadingScreen2 final : public engine::Component {
public:
    engine::Ref<engine::GameObject> loadingScreenImage;
    static inline engine::Ref<LoadingScreen2> instance;
    void Awake() override;
    const engine::FieldTable& Fields() const override;
    static void show();
    static void hide();
};

class LoadingIcon final : public engine::Component {
public:
    engine::Ref<engine::Image> loadingIcon;  ///< The spinner (scene)
    static inline engine::Ref<LoadingIcon> instance;
    void Awake() override;
    const engine::FieldTable& Fields() const override;
    void Update() override;
};

class LoadScene final : public engine::Component {
public:
    std::string sceneName;  ///< Reported as "Load" + sceneName (scene)
    void Awake() override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
