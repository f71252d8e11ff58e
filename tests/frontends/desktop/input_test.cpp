// Keyboard and gamepads to DS keys. Gamepads are SDL virtual ones, plugged in and out while
// the test runs, so their events take the same path as a real pad's.
#include <gtest/gtest.h>

#include <SDL.h>

#include "common/ds_keys.h"
#include "desktop/input.h"

namespace {

using namespace desktop;
using namespace frontend;

// The keys held now, with any press since the game's last read already read.
std::uint16_t held(Input& input) {
    // The counter is shared by the whole test program and only rises, so two reads never carry the
    // same frame number. The first read takes any press still latched, the second shows what is
    // down now. Tests that number their own frames from 0 call the latch directly and do not mix
    // in this helper.
    static std::uint64_t frame = 0;
    input.latch().read(++frame);
    return input.latch().read(++frame);
}

// Builds the event without SDL's queue, so the keyboard tests hand it straight to Input and need
// no SDL_Init. The zeroed fields stay zero, the scan code among them: the key is known by its key
// code alone.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    return event;
}

TEST(KeyboardKeys, EveryDsKeyHasItsKey) {
    const struct {
        SDL_Keycode key;
        std::uint16_t dsKey;
    } table[] = {
        {SDLK_UP, keyUp},
        {SDLK_DOWN, keyDown},
        {SDLK_LEFT, keyLeft},
        {SDLK_RIGHT, keyRight},
        {SDLK_RETURN, keyStart},
        {SDLK_KP_ENTER, keyStart},
        {SDLK_SPACE, keyStart},
        {SDLK_BACKSPACE, keySelect},
        {SDLK_x, keyA},
        {SDLK_z, keyB},
        {SDLK_a, keyL},
        {SDLK_s, keyR},
        {SDLK_HOME, keyUp | keyLeft},
        {SDLK_KP_7, keyUp | keyLeft},
        {SDLK_PAGEUP, keyUp | keyRight},
        {SDLK_KP_9, keyUp | keyRight},
        {SDLK_END, keyDown | keyLeft},
        {SDLK_KP_1, keyDown | keyLeft},
        {SDLK_PAGEDOWN, keyDown | keyRight},
        {SDLK_KP_3, keyDown | keyRight},
        {SDLK_KP_5, 0},
        {SDLK_ESCAPE, 0},
        {SDLK_F12, 0},
        {SDLK_q, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(SDL_GetKeyName(row.key));
        EXPECT_EQ(keyForKeyboard(row.key), row.dsKey);
        frontend::KeyLatch latch;
        Input input(latch);
        input.handle(keyEvent(SDL_KEYDOWN, row.key));
        EXPECT_EQ(held(input), row.dsKey);
        input.handle(keyEvent(SDL_KEYUP, row.key));
        EXPECT_EQ(held(input), 0);
    }
}

TEST(KeyboardKeys, TwoKeysForStartHoldItUntilBothAreUp) {
    frontend::KeyLatch latch;
    Input input{latch};
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RETURN));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
    input.handle(keyEvent(SDL_KEYUP, SDLK_RETURN));
    EXPECT_EQ(held(input), keyStart);
    input.handle(keyEvent(SDL_KEYUP, SDLK_SPACE));
    EXPECT_EQ(held(input), 0);
}

TEST(KeyboardKeys, KeysTogetherAndRepeatsAndFocusLoss) {
    frontend::KeyLatch latch;
    Input input{latch};
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_UP));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RIGHT, true));
    EXPECT_EQ(held(input), keyUp | keyRight);
    input.releaseKeyboard(); // the key-ups go to whichever window has the focus now
    EXPECT_EQ(held(input), 0);
}

TEST(KeyboardKeys, ATapBetweenFramesReachesTheGame) {
    frontend::KeyLatch latch;
    Input input{latch};
    EXPECT_EQ(input.latch().read(0), 0);
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_LEFT));
    input.handle(keyEvent(SDL_KEYUP, SDLK_LEFT));
    EXPECT_EQ(input.latch().read(1), keyLeft);
}

// Up is the negative side of the vertical axis. The extremes differ in size because a signed
// 16-bit value runs from -32768 to 32767; code that negates the lower one must do so in a wider
// type. A diagonal past the dead zone sets two keys.
TEST(StickKeys, DeadZoneThenDirections) {
    EXPECT_EQ(keysForStick(0, 0), 0);
    EXPECT_EQ(keysForStick(7000, -7000), 0) << "drift of a worn stick";
    EXPECT_EQ(keysForStick(-32768, 0), keyLeft);
    EXPECT_EQ(keysForStick(32767, 0), keyRight);
    EXPECT_EQ(keysForStick(0, -32768), keyUp);
    EXPECT_EQ(keysForStick(0, 32767), keyDown);
    EXPECT_EQ(keysForStick(20000, 20000), keyRight | keyDown);
}

class Gamepads : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }

    // A pad with every standard button and axis; its events are taken in.
    int plugIn() {
        int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        // Not an ASSERT, because those return without a value and this function returns the device
        // index.
        EXPECT_GE(index, 0) << SDL_GetError();
        takeEvents();
        return index;
    }
    void takeEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            input.handle(event);
    }
    void setButton(SDL_Joystick* pad, SDL_GameControllerButton button, bool down) {
        // This only stores the new state; SDL turns it into an event at its next update, which the
        // polling in takeEvents brings about.
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0), 0);
        takeEvents();
    }
    void setAxis(SDL_Joystick* pad, SDL_GameControllerAxis axis, Sint16 value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, axis, value), 0);
        takeEvents();
    }

    frontend::KeyLatch latch;
    Input input{latch};
};

TEST_F(Gamepads, ButtonsAndStickOfAPadPluggedInWhilePlaying) {
    int index = plugIn();
    // The test's own handle, needed to set the virtual buttons. SDL counts the openings of a
    // joystick, so closing it later does not close it for Input.
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);

    const struct {
        SDL_GameControllerButton button;
        std::uint16_t dsKey;
    } table[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, keyUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, keyDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, keyLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, keyRight},
        {SDL_CONTROLLER_BUTTON_START, keyStart},
        {SDL_CONTROLLER_BUTTON_BACK, keySelect},
        {SDL_CONTROLLER_BUTTON_A, keyA},
        {SDL_CONTROLLER_BUTTON_B, keyB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, keyL},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, keyR},
        {SDL_CONTROLLER_BUTTON_X, 0},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(row.button));
        setButton(pad, row.button, true);
        EXPECT_EQ(held(input), row.dsKey);
        setButton(pad, row.button, false);
        EXPECT_EQ(held(input), 0);
    }

    setAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(held(input), keyLeft);
    // The X axis still stands at -30000, so both directions are held. An axis keeps its value
    // until it is set again, which is why both are brought back before the dead zone is checked.
    setAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_EQ(held(input), keyLeft | keyDown);
    setAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    setAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -3000);
    EXPECT_EQ(held(input), 0) << "inside the dead zone";
    setAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 30000);
    EXPECT_EQ(held(input), 0) << "the right stick does not move";

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(Gamepads, APadPulledOutLetsGoOfItsKeys) {
    int index = plugIn();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    setButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(held(input), keyRight);
    SDL_JoystickClose(pad);
    // No button-up is sent for the held direction. The removal event taken in below is all Input
    // gets to let go of it.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    takeEvents();
    EXPECT_EQ(held(input), 0);
}

// The keys held are the union of pads and keyboard, kept apart by source: the first pad's release
// must not clear an Up that the second still holds.
TEST_F(Gamepads, TwoPadsAndTheKeyboardTogether) {
    int first = plugIn();
    int second = plugIn();
    SDL_Joystick* one = SDL_JoystickOpen(first);
    SDL_Joystick* two = SDL_JoystickOpen(second);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    setButton(one, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    setButton(two, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_EQ(held(input), keyUp | keyStart);
    setButton(one, SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_EQ(held(input), keyUp | keyStart) << "the other pad still holds Up";
    SDL_JoystickClose(one);
    SDL_JoystickClose(two);
}

TEST_F(Gamepads, AQuickPressBetweenFramesReachesTheGame) {
    int index = plugIn();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(input.latch().read(0), 0);
    // Set directly rather than with setButton, which would hand the press to Input before the
    // release is stored.
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1), 0);
    SDL_JoystickUpdate(); // the press is an event in the queue...
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0), 0);
    takeEvents(); // ...and the pad's state already shows it released
    EXPECT_EQ(input.latch().read(1), keyA);
    SDL_JoystickClose(pad);
}

} // namespace
