#pragma once
// GameLogic: what happens to the car in a level — on each car template. A kill zone costs 5
// condition points and loses the level; a coin is counted at once and shown on the HUD 0.2 s of
// real time later; the finish wins the level once; an obstacle tagged "Accident" costs 3
// condition points and counts as an accident for the stars.
//
// A car body made of several colliders meets a trigger or an obstacle with each of them; one
// contact of the car with an object counts once, however many of its colliders touch it: events
// from the same object that follow each other within contactWindow seconds belong to one contact.

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

#include <cstdint>
#include <unordered_map>

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace vehicle {
class KzVehicleBase;
}

namespace game {

class GameManager;

class GameLogic : public engine::Component {
public:
    GameManager* manager = nullptr;                  ///< The level's controller (tag "GameManager")
    vehicle::KzVehicleBase* m_vehicle = nullptr;     ///< The vehicle on the same object
    engine::AudioSource* audioSourceCoin = nullptr;  ///< "Audio/coinPickSound"
    engine::AudioSource* audioSourceHit = nullptr;   ///< "Audio/carHit"
    bool WinCalled = false;                          ///< The finish has been reached
    float contactWindow = 0.25f;  ///< Events of one object this close in game time are one contact (s)

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collision& collision) override;
    const engine::FieldTable& Fields() const override;

    /// Lowers the chosen car's condition by 3 and updates the gauge.
    void UpdateDamage();
    /// The coin routine: after 0.2 s of real time the HUD counter shows the new count and the
    /// coin's animation flag "coinPicked" is set (it flies up and goes).
    engine::Coroutine ChangeParameterOfCoin(engine::GameObject* coin);

private:
    /// True for the first event of a new contact with `other`.
    bool NewContact(const engine::GameObject& other);

    std::unordered_map<std::uint64_t, double> m_lastEvent;  ///< Object id → game time of its last event
};

}  // namespace game
