/*
 * Turns the car's trigger and collision events into game results: a lost level, counted coins, a
 * win, or damage. Each handler first asks NewContact whether the event opens a new contact, then
 * acts by the tag of the object that was met. Condition points go straight into the saved data of
 * the chosen car, while coin and accident counts go into statics of GameManager, which the win
 * sequence reads later. Awake finds the manager first; handlers skip the manager's part when there
 * is none.
 */
#include "game/level/GameLogic.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/store/PlayerPrefs.h"
#include "game/content/Animator.h"
#include "game/level/GameManager.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SavedProgress.h"
#include "vehicle/components/KzVehicleBase.h"

namespace game {

using engine::PlayerPrefs;
using CarField = ProgressKeys::CarField;

namespace {

engine::AudioSource* AddSound(engine::GameObject& go, const char* clip) {
    auto* source = go.AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->loop = false;
    source->clip = engine::Resources::Load<engine::AudioClip>(clip);
    return source;
}

void LowerCondition(int points) {
    // Reads the chosen car at each call. Nothing stops the result going below 0 here;
    // GameManager's LateUpdate runs the clamp.
    const int c = PlayerPrefs::GetInt(ProgressKeys::ChosenCar);
    if (ProgressKeys::IsCar(c))
        SavedProgress::SetCarInt(c, CarField::Duration, SavedProgress::GetCarInt(c, CarField::Duration) - points);
}

}  // namespace

void GameLogic::Awake() {
    manager = GameManager::Find();
    m_vehicle = GetComponent<vehicle::KzVehicleBase>();
    WinCalled = false;
    audioSourceCoin = AddSound(gameObject(), "Audio/coinPickSound");
    audioSourceHit = AddSound(gameObject(), "Audio/carHit");
}

bool GameLogic::NewContact(const engine::GameObject& other) {
    const double now = engine::Time::timeAsDouble();
    // try_emplace keeps an existing time, so the gap can be measured before the entry is renewed.
    // Renewing it on each event makes the window slide: events at 1.00, 1.20 and 1.40 s are one
    // contact, and one at 1.70 s starts another.
    auto [it, inserted] = m_lastEvent.try_emplace(other.GetInstanceID(), now);
    const bool fresh = inserted || now - it->second > contactWindow;
    it->second = now;
    return fresh;
}

void GameLogic::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!NewContact(go)) return;
    if (go.CompareTag("Kill")) {
        // After the finish the level is won; a kill zone no longer takes it away.
        if (WinCalled) return;
        // Must come before LostGame, which ends in a check of the remaining condition: 15 drops to
        // 10 and the level reloads, 14 drops to 9 and the menu opens for a repair.
        LowerCondition(5);
        if (manager) manager->LostGame();
    } else if (go.CompareTag("Coin")) {
        // Without its tag the coin cannot be counted again, even after the contact window has
        // passed.
        go.SetTag("Untagged");
        // Taken: its trigger has done its work (the car would drive through it for a few more
        // steps, each a costly overlap test).
        other.enabled = false;
        StartCoroutine(ChangeParameterOfCoin(&go));
        GameManager::inLevelCoin += 1;
        if (audioSourceCoin && audioSourceCoin->clip) audioSourceCoin->Play();
    } else if ((go.CompareTag("Win") || go.CompareTag("Finish")) && !WinCalled) {
        // Set first, so a second finish trigger or a later kill zone changes nothing.
        // CheckGameState acts on gameState, which therefore has to be set before the call.
        WinCalled = true;
        if (manager) {
            manager->UnlockLevel();
            manager->gameState = GameManager::GameState::won;
            manager->CheckGameState();
        }
    }
}

void GameLogic::OnCollisionEnter(engine::Collision& collision) {
    engine::GameObject* other = collision.collider ? &collision.collider->gameObject() : collision.gameObject;
    if (!other) return;
    // The tag may sit on the part that was hit or on the object the collision reports. NewContact
    // is asked last, so untagged objects leave no entry in m_lastEvent.
    const bool accident =
        other->CompareTag("Accident") || (collision.gameObject && collision.gameObject->CompareTag("Accident"));
    if (!accident || !NewContact(*other)) return;
    UpdateDamage();
    GameManager::hitCount += 1;
    if (audioSourceHit && audioSourceHit->clip) audioSourceHit->Play();
}

void GameLogic::UpdateDamage() {
    LowerCondition(3);
    if (manager) manager->UpdateInGameDamageBar();
}

engine::Coroutine GameLogic::ChangeParameterOfCoin(engine::GameObject* coin) {
    // The coin may be destroyed during the wait, so it is held by a Ref and looked up again at the
    // end.
    engine::Ref<engine::GameObject> target(coin);
    float timer = 0.0f;
    co_await engine::NextFrame{};
    while (true) {
        timer += engine::Time::unscaledDeltaTime();
        if (timer >= 0.2f) {
            if (manager) manager->UpdateCoinText();
            if (engine::GameObject* c = target.get())
                if (auto* animator = c->GetComponent<Animator>()) animator->SetBool("coinPicked", true);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace game
