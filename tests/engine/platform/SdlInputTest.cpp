// The SDL input source fed with SDL events: keys, mouse and touch pointers in engine pixels,
// ignored synthetic events, focus loss, and game pads plugged in and out while running (SDL's
// virtual joysticks stand in for real pads). Uses SDL's dummy video driver: no display needed.
#include "engine/input/InputState.h"
#include "engine/platform/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

// Feeds hand-built or queued SDL events to an SdlInput and checks the engine input that results.
// Events enter through Send or Pump, the source turns them into changes on the shared state, and
// Latch starts the frame in which the tests read them. A test therefore sends, latches and then
// checks, and a second Latch shows what lasts beyond one frame.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when the video subsystem starts, so it has to be set before
        // SDL_InitSubSystem. The final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The hidden test window never has the focus; SDL would drop pad events without this.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        input = std::make_unique<SdlInput>(state);
    }
    void TearDown() override {
        // The source goes first, while SDL is still running. Left to the member's destructor, it
        // would outlive the window and the video subsystem.
        input.reset();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Send(SDL_Event e) { input->HandleEvent(e); }
    // Only the key symbol is filled in and the scancode stays zero, so these tests cover lookup by
    // symbol.
    void Key(SDL_Keycode sym, bool down, int repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.repeat = static_cast<Uint8>(repeat);
        Send(e);
    }
    void MouseButton(bool down, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Send(e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1, with y growing downward.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(window);
        Send(e);
    }
    // Hands every queued SDL event to the source, as the window driver's loop does.
    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) input->HandleEvent(e);
    }
    void Latch() { state.BeginFrame(1.0f / 60.0f); }

    // Declared before input, which is built on it: members are destroyed in reverse order, so the
    // state outlasts the source.
    InputState state;
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlInput> input;
};

TEST_F(SdlInputTest, KeysAreHeldAndReleasedAndRepeatsIgnored) {
    Key(SDLK_a, true);
    Key(SDLK_UP, true);
    Latch();
    EXPECT_TRUE(state.GetKeyDown(KeyCode::A));
    EXPECT_TRUE(state.GetKey(KeyCode::UpArrow));
    // The press edge lasts one frame. With A still held, this repeat must neither renew the edge
    // nor release the key.
    Key(SDLK_a, true, /*repeat=*/1);
    Latch();
    EXPECT_FALSE(state.GetKeyDown(KeyCode::A)) << "a held key's repeats are not new presses";
    EXPECT_TRUE(state.GetKey(KeyCode::A));
    Key(SDLK_a, false);
    Latch();
    EXPECT_TRUE(state.GetKeyUp(KeyCode::A));
    EXPECT_FALSE(state.GetKey(KeyCode::A));
}

TEST_F(SdlInputTest, MouseAndTouchBecomePointersInPixelsFromTheBottomLeft) {
    MouseButton(true, 100, 50);
    MouseButton(true, 300, 300, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch: ignored
    Finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
    Finger(SDL_FINGERDOWN, 78, 0.5f, 1.0f);
    Finger(SDL_FINGERDOWN, 79, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);  // SDL's copy of the mouse: ignored
    Latch();
    const auto& ev = state.pointerEvents();
    // Five events went in and the two synthetic copies were dropped, leaving the mouse and two
    // fingers in the order sent.
    ASSERT_EQ(ev.size(), 3u);
    // The mouse pointer has id -1, while fingers get small indices from 0 in place of SDL's own 77
    // and 78.
    EXPECT_EQ(ev[0].id, -1);
    // The window is 600 high and y is flipped: 600 - 50 = 550.
    EXPECT_EQ(ev[0].position, Vector2(100, 550));
    EXPECT_EQ(ev[0].phase, PointerPhase::Down);
    EXPECT_EQ(ev[1].id, 0);
    // 0.25 * 800 = 200 across, and 600 - 0.25 * 600 = 450 up.
    EXPECT_EQ(ev[1].position, Vector2(200, 450));
    EXPECT_EQ(ev[2].id, 1);
    EXPECT_EQ(ev[2].position, Vector2(400, 0));
    EXPECT_TRUE(state.GetKey(KeyCode::Mouse0));

    // A lifted finger frees its index for the next one.
    Finger(SDL_FINGERUP, 77, 0.25f, 0.25f);
    // Finger 78 still holds index 1, so this one takes the 0 that 77 gave up just before, within
    // the same frame.
    Finger(SDL_FINGERDOWN, 80, 0.1f, 0.1f);
    Finger(SDL_FINGERMOTION, 12345, 0.1f, 0.1f);  // never went down while we listened: ignored
    Latch();
    ASSERT_EQ(state.pointerEvents().size(), 2u);
    EXPECT_EQ(state.pointerEvents()[1].id, 0);
    EXPECT_EQ(state.pointerEvents()[1].phase, PointerPhase::Down);
}

TEST_F(SdlInputTest, LosingTheFocusReleasesKeysAndCancelsPointers) {
    Key(SDLK_w, true);
    MouseButton(true, 10, 10);
    Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    // Uses up the presses, so that the next frame's list holds just the two cancels.
    Latch();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(window);
    Send(e);
    Latch();
    EXPECT_FALSE(state.GetKey(KeyCode::W));
    ASSERT_EQ(state.pointerEvents().size(), 2u);
    EXPECT_EQ(state.pointerEvents()[0].phase, PointerPhase::Cancel);
    EXPECT_EQ(state.pointerEvents()[1].phase, PointerPhase::Cancel);
    // The focus event carries no position, so the source must remember the finger's last one: 0.5
    // * 800 = 400 and 600 - 0.5 * 600 = 300.
    EXPECT_EQ(state.pointerEvents()[1].position, Vector2(400, 300)) << "cancelled where the finger was";
}

// The conversion is static and needs neither the fixture nor a running SDL. Each component is
// negated and divided by standard gravity: a reading of -0.5 g on x becomes 0.5.
TEST(SdlInputSensor, AnAccelerometerReadingBecomesTheDeviceTiltInG) {
    struct Case {
        const char* what;
        float sdl[3];  // m/s², as SDL reports the reaction to gravity
        Vector3 expected;
    };
    const Case cases[] = {
        {"lying flat, face up", {0, 0, SDL_STANDARD_GRAVITY}, {0, 0, -1}},
        {"upright in portrait", {0, SDL_STANDARD_GRAVITY, 0}, {0, -1, 0}},
        {"tilted: right edge down",
         {-SDL_STANDARD_GRAVITY * 0.5f, 0, SDL_STANDARD_GRAVITY * 0.866f},
         {0.5f, 0, -0.866f}},
    };
    for (const Case& c : cases) {
        const Vector3 a = SdlInput::AccelerationFromSensor(c.sdl);
        EXPECT_NEAR(a.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(a.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(a.z, c.expected.z, 1e-4f) << c.what;
    }
}

TEST_F(SdlInputTest, APadPluggedInWhileRunningDrivesTheAxesAndUnpluggingClearsThem) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Attaching queues a device-added event, and the source opens the pad when it handles it.
    Pump();
    ASSERT_EQ(input->controllerCount(), 1);
    // The attach call returned a device index, which must be turned into an instance id here. The
    // lookup finds opened joysticks only, so a non-null result also shows that the source opened
    // the pad.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed forward
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // The virtual values set above become queued events only on this update, so it must come
    // before Pump.
    SDL_JoystickUpdate();
    Pump();
    Latch();
    // The two ends of SDL's range differ in size, yet 32767 and -32768 must both reach exactly 1
    // in magnitude; y also changes sign.
    EXPECT_FLOAT_EQ(state.padAxis(PadAxis::LeftX), 1.0f);
    EXPECT_FLOAT_EQ(state.padAxis(PadAxis::LeftY), 1.0f) << "forward is positive";
    EXPECT_FLOAT_EQ(state.GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_TRUE(state.GetKey(KeyCode::JoystickButton0));

    // The stick and button are never returned to rest, so the zeros below must come from the
    // handling of the removal.
    SDL_JoystickDetachVirtual(index);
    Pump();
    Latch();
    EXPECT_EQ(input->controllerCount(), 0);
    EXPECT_FLOAT_EQ(state.padAxis(PadAxis::LeftX), 0.0f);
    EXPECT_FALSE(state.GetKey(KeyCode::JoystickButton0)) << "nothing stays held after the pad is gone";
}

}  // namespace
}  // namespace engine
