// Input as the game reads it: key edges, named axes with keyboard smoothing, pad sticks,
// pointers, and the stand-in acceleration.
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace engine;

namespace {

// Every test gets its own engine and driver. Members are built in this order and destroyed in
// reverse, so the log capture exists before the engine starts, and the engine outlives the driver
// that refers to it.
struct Inputs : ::testing::Test {
    LogCapture log;
    Engine engine;
    HeadlessDriver driver{engine, 0.1};  // 0.1 s frames: smoothing moves 0.3 per frame
    InputState& in = Input::state();
    /// Runs one frame with `setup` applied before it.
    void Frame(const std::function<void(InputState&)>& setup = {}) {
        // The lambda holds setup by reference, so it may stay installed only while this call runs.
        driver.SetInputScript([&](std::int64_t, InputState& s) {
            if (setup) setup(s);
        });
        driver.RunFrame();
        // Replacing the script keeps a later frame from calling through a reference to a setup
        // that is gone.
        driver.SetInputScript({});
    }
};

}  // namespace

TEST_F(Inputs, KeyEdgesLastOneFrameAndATapInsideAFrameIsSeen) {
    Frame([](InputState& s) { s.KeyDown(KeyCode::Space); });
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::anyKeyDown());
    // With no new input the key stays held, but its down edge has passed.
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    Frame([](InputState& s) { s.KeyUp(KeyCode::Space); });
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    // Pressed and released between two frames: both edges, not held.
    Frame([](InputState& s) {
        s.KeyDown(KeyCode::Return);
        s.KeyUp(KeyCode::Return);
    });
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
    // Holding an already held key makes no new edge.
    Frame([](InputState& s) { s.SetKey(KeyCode::A, true); });
    // Only this second frame is checked; the one before it is the real press.
    Frame([](InputState& s) { s.SetKey(KeyCode::A, true); });
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(Inputs, KeyboardAxesRampAndSnapThroughZero) {
    // Sensitivity and gravity 3 per second: 0.3 per 0.1 s frame.
    std::vector<float> seen;
    // The readings go 0.3, 0.6, 0.9, then 1.2 is capped to 1, so the fifth can be compared
    // exactly.
    for (int i = 0; i < 5; ++i) {
        Frame([](InputState& s) { s.SetKey(KeyCode::RightArrow, true); });
        seen.push_back(Input::GetAxis("Horizontal"));
    }
    EXPECT_NEAR(seen[0], 0.3f, 1e-5f);
    EXPECT_NEAR(seen[2], 0.9f, 1e-5f);
    EXPECT_EQ(seen[4], 1.0f);
    // The raw axis skips the smoothing and shows the key's full value.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // Reversing snaps through zero, then ramps the other way.
    Frame([](InputState& s) {
        s.SetKey(KeyCode::RightArrow, false);
        s.SetKey(KeyCode::LeftArrow, true);
    });
    // From 1.0 the value drops to 0 and takes its 0.3 step in the same frame; without the snap it
    // would read 0.7.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    // Released: back to rest at the same rate.
    Frame([](InputState& s) { s.SetKey(KeyCode::LeftArrow, false); });
    // One 0.3 step is just enough to get from -0.3 back to 0, give or take rounding.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5f);
    // Opposite keys together cancel.
    Frame([](InputState& s) {
        s.SetKey(KeyCode::W, true);
        s.SetKey(KeyCode::S, true);
    });
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(Inputs, PadSticksAreUnsmoothedWithADeadZone) {
    Frame([](InputState& s) { s.SetPadAxis(PadAxis::LeftX, 0.1f); });
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);  // inside the dead zone
    Frame([](InputState& s) { s.SetPadAxis(PadAxis::LeftX, -1.0f); });
    // Full deflection arrives in a single frame, where an arrow key would only have reached 0.3.
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_EQ(Input::GetAxis("Sideways"), -1.0f);
    Frame([](InputState& s) { s.SetPadAxis(PadAxis::LeftX, 7.0f); });  // clamped
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // Pad buttons are key codes, so they go through SetKey like the keyboard.
    Frame([](InputState& s) { s.SetKey(KeyCode::JoystickButton2, true); });
    EXPECT_TRUE(Input::GetButton("Fire2"));
}

TEST_F(Inputs, EveryNamedAxisAndButtonExists) {
    for (const char* name : {"Horizontal", "Vertical", "Jump", "Fire1", "Fire2", "Fire3", "Mouse X", "Mouse Y",
                             "Mouse ScrollWheel", "Sideways", "Upwards", "Forwards"}) {
        SCOPED_TRACE(name);
        // HasAxis is needed because a name that is not set up also reads 0, as Throttle does
        // below.
        EXPECT_TRUE(in.HasAxis(name));
        EXPECT_EQ(Input::GetAxis(name), 0.0f);
    }
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Throttle"));
    // Two lookups failed, one as an axis and one as a button, yet they share a single error.
    EXPECT_EQ(log.Count(LogLevel::Error, "Input axis or button 'Throttle' is not set up"), 1u);  // once per name
}

TEST_F(Inputs, ButtonsMapToTheirKeys) {
    struct Row {
        KeyCode key;
        const char* button;
    } rows[] = {
        {KeyCode::Space, "Jump"},           {KeyCode::LeftControl, "Fire1"}, {KeyCode::Mouse0, "Fire1"},
        {KeyCode::LeftAlt, "Fire2"},        {KeyCode::Mouse1, "Fire2"},      {KeyCode::LeftShift, "Fire3"},
        {KeyCode::JoystickButton0, "Jump"},
    };
    // Some rows share a button. Releasing the key at the end of each row makes the next key raise
    // the button by itself.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        Frame([&](InputState& s) { s.SetKey(r.key, true); });
        EXPECT_TRUE(Input::GetButton(r.button));
        EXPECT_TRUE(Input::GetButtonDown(r.button));
        // Read as an axis, a button is at 1 in its first frame, with no ramp.
        EXPECT_EQ(Input::GetAxis(r.button), 1.0f);
        Frame([&](InputState& s) { s.SetKey(r.key, false); });
        EXPECT_FALSE(Input::GetButton(r.button));
    }
}

TEST_F(Inputs, MouseMovementScrollAndPointersArePerFrame) {
    Frame([](InputState& s) {
        s.AddMouseDelta({10, -4});
        s.AddMouseDelta({5, 0});
        s.AddScroll({0, 2});
        s.AddPointerEvent({-1, {100, 50}, PointerPhase::Down});
        s.AddPointerEvent({0, {300, 200}, PointerPhase::Down});
        s.AddPointerEvent({0, {310, 205}, PointerPhase::Move});
    });
    // Deltas within a frame add up and are then scaled by 0.1: (10 + 5) × 0.1 = 1.5, -4 × 0.1 =
    // -0.4, and for the scroll 2 × 0.1 = 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -0.4f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    // The position comes from pointer -1; the later events of pointer 0 leave it alone.
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 50));
    ASSERT_EQ(Input::pointerEvents().size(), 3u);
    EXPECT_EQ(Input::pointerEvents()[2].phase, PointerPhase::Move);
    // Three events came from two pointers, but only id 0 counts as a touch.
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(in.touches()[0].position, Vector2(310, 205));
    Frame([](InputState& s) { s.AddPointerEvent({0, {310, 205}, PointerPhase::Up}); });
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);  // deltas do not carry over
    // The touch is gone in the very frame that reports its Up event, so code that needs the
    // release must read the events.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::pointerEvents().size(), 1u);
    Frame();
    EXPECT_TRUE(Input::pointerEvents().empty());
}

TEST_F(Inputs, AccelerationComesFromTheSensorElseThePadElseTheArrows) {
    Frame();
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));  // lying flat, face up
    // Five frames take the Horizontal axis through its whole ramp to 1 before the tilt is read.
    for (int i = 0; i < 5; ++i) Frame([](InputState& s) { s.SetKey(KeyCode::RightArrow, true); });
    Vector3 a = Input::acceleration();
    EXPECT_NEAR(a.x, 0.5f, 1e-5f);  // a full arrow tilts by half a g: full steering at x × 2
    // Tilting turns gravity rather than adding to it: as x grows to 0.5 the rest shrinks, and the
    // length stays 1.
    EXPECT_NEAR(a.magnitude(), 1.0f, 1e-5f);
    Frame([](InputState& s) { s.SetPadAxis(PadAxis::LeftX, -1.0f); });
    // The right arrow was never released, so both sources are active here and pull opposite ways.
    EXPECT_NEAR(Input::acceleration().x, -0.5f, 1e-5f);  // the pad wins over the keys
    Frame([](InputState& s) { s.SetAcceleration({0.2f, -0.1f, -0.97f}); });
    // Sensor values come back as given, not rescaled to length 1 (this one is about 0.995), and
    // they win while key and stick are both still set.
    EXPECT_EQ(Input::acceleration(), Vector3(0.2f, -0.1f, -0.97f));
    EXPECT_TRUE(in.hasAccelerometer());
}

TEST_F(Inputs, KeyNamesRoundTrip) {
    // Casting every integer below Count requires the key codes to have no gaps, and each needs a
    // name of its own, or two codes could not both come back.
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k)
        EXPECT_EQ(KeyFromName(KeyName(static_cast<KeyCode>(k))), static_cast<KeyCode>(k));
    EXPECT_EQ(KeyName(KeyCode::F5), "F5");
    EXPECT_EQ(KeyFromName("NoSuchKey"), KeyCode::None);
}
