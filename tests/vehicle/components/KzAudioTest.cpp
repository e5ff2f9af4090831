// KzAudio: pitch from engine speed, volume eased by load, the limiter's short jump.

#include "VehicleFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Debug.h"
#include "vehicle/components/KzAudio.h"
#include "vehicle/components/KzVehicleController.h"

#include <gtest/gtest.h>

namespace vehicle::testing {
namespace {

struct AudioWorld : VehicleWorld {
    engine::GameObject* car = nullptr;
    KzAudio* audio = nullptr;
    KzVehicleBase* vehicle = nullptr;
    AudioWorld() {
        CreateFloor();
        game::TestCar::Options o;
        o.keyboardInput = false;
        car = CreateCar(o);
        vehicle = car->GetComponent<KzVehicleBase>();
        audio = car->AddComponent<KzAudio>();
        audio->engineAudio = car->AddComponent<engine::AudioSource>();
        audio->engineAudio->playOnAwake = false;
        engine::PcmData pcm;
        pcm.channels = 1;
        pcm.frequency = 8000;
        pcm.samples.assign(800, 0);
        audio->engineAudio->clip = engine::AudioClip::Create("idle", pcm);
        driver().RunFrame();
        // From here on only the test writes the engine's state: the vehicle no longer steps.
        vehicle->enabled = false;
        audio->engineAudio->volume = 0.4f;
    }
    // One audio step with the engine's state on the bus as given (the vehicle is not stepped).
    void Step(float rpm, float load, bool limiter) {
        vehicle->data.Set(KzDChannel::Vehicle, KzDVehicle::EngineRpm, KzDataBus::EncodeState(rpm));
        vehicle->data.Set(KzDChannel::Vehicle, KzDVehicle::EngineLoad, KzDataBus::EncodeState(load));
        vehicle->data.Set(KzDChannel::Vehicle, KzDVehicle::EngineLimiter, limiter ? 1 : 0);
        audio->FixedUpdate();
    }
};

TEST(KzAudio, PitchFollowsRpmInBothDirections) {
    AudioWorld w;
    w.Step(1000.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(w.audio->engineAudio->pitch, 0.2f);
    EXPECT_TRUE(w.audio->engineAudio->isPlaying());
    EXPECT_TRUE(w.audio->engineAudio->loop);
    w.Step(-2500.0f, 0.0f, false);  // an engine turning backwards sounds the same
    EXPECT_FLOAT_EQ(w.audio->engineAudio->pitch, 0.5f);
}

TEST(KzAudio, VolumeEasesTowardTheLoad) {
    AudioWorld w;
    const float dt = engine::Time::deltaTime();
    w.Step(3000.0f, 1.0f, false);
    // Rising: 24/s of the gap per second.
    EXPECT_NEAR(w.audio->engineAudio->volume, 0.4f + 0.4f * 24.0f * dt, 1e-5f);
    for (int i = 0; i < 30; ++i) w.Step(3000.0f, 1.0f, false);
    EXPECT_NEAR(w.audio->engineAudio->volume, 0.8f, 1e-3f);
    const float before = w.audio->engineAudio->volume;
    w.Step(3000.0f, 0.0f, false);  // load 0 targets the rest volume, falling at 8/s
    EXPECT_NEAR(w.audio->engineAudio->volume, before + (0.4f - before) * 8.0f * dt, 1e-5f);
}

TEST(KzAudio, LimiterCutJumpsOnceAndReArms) {
    AudioWorld w;
    for (int i = 0; i < 40; ++i) w.Step(6000.0f, 1.0f, false);
    w.Step(6000.0f, 0.0f, true);  // the cut: straight to the rest volume
    EXPECT_TRUE(w.audio->limiterActive());
    EXPECT_NEAR(w.audio->engineAudio->volume, 0.4f, 1e-5f);
    w.driver().RunSeconds(0.2);  // the flag stays on: no second cut
    w.Step(6000.0f, 1.0f, true);
    EXPECT_FALSE(w.audio->limiterActive());
    w.Step(6000.0f, 1.0f, false);
    w.Step(6000.0f, 1.0f, true);  // after a step without it, it arms again
    EXPECT_TRUE(w.audio->limiterActive());
}

TEST(KzAudio, WithoutAVehicleItDisablesItself) {
    VehicleWorld w;
    engine::LogCapture log;
    auto* audio = engine::GameObject::Create("Radio")->AddComponent<KzAudio>();
    EXPECT_FALSE(audio->enabled);
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "KzAudio requires a KzVehicleBase-derived component such as KzVehicleController"),
              1u);
}

}  // namespace
}  // namespace vehicle::testing
