#include "desktop/input.h"

#include <algorithm>

#include "common/ds_keys.h"

namespace desktop {

namespace {

// About a quarter of the stick's travel, past the drift of a worn stick.
constexpr int stickDeadZone = 8000;

} // namespace

std::uint16_t keyForKeyboard(SDL_Keycode key) {
    static const KeyBindings defaults = KeyBindings::defaults();
    return defaults.pressedBy(key);
}

std::uint16_t keyForButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return frontend::keyUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return frontend::keyDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return frontend::keyLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return frontend::keyRight;
    case SDL_CONTROLLER_BUTTON_START:
        return frontend::keyStart;
    case SDL_CONTROLLER_BUTTON_BACK:
        return frontend::keySelect;
    case SDL_CONTROLLER_BUTTON_A:
        return frontend::keyA;
    case SDL_CONTROLLER_BUTTON_B:
        return frontend::keyB;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return frontend::keyL;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return frontend::keyR;
    default:
        return 0;
    }
}

// The comparisons are strict: x = 8000 gives nothing, 8001 gives Right. Each axis is judged alone,
// so a diagonal yields two keys, and y grows downwards.
std::uint16_t keysForStick(Sint16 x, Sint16 y) {
    std::uint16_t keys = 0;
    if (x < -stickDeadZone)
        keys |= frontend::keyLeft;
    if (x > stickDeadZone)
        keys |= frontend::keyRight;
    if (y < -stickDeadZone)
        keys |= frontend::keyUp;
    if (y > stickDeadZone)
        keys |= frontend::keyDown;
    return keys;
}

bool Input::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Keycode key = event.key.keysym.sym;
        std::uint16_t dsKey = bindings_.pressedBy(key);
        if (dsKey == 0 || event.key.repeat)
            return true;
        if (event.type == SDL_KEYDOWN)
            pressed_ = true;
        if (event.type == SDL_KEYDOWN && blocked_)
            return true;
        if (event.type == SDL_KEYDOWN)
            keysDown_[key] = dsKey;
        else
            keysDown_.erase(key);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // Here "which" is a device index; in every other controller event, an instance id.
        SDL_GameController* opened = SDL_GameControllerOpen(event.cdevice.which);
        if (opened == nullptr)
            return true;
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
        gamepads_[id] = Gamepad{ControllerHandle(opened)};
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        gamepads_.erase(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto found = gamepads_.find(event.cbutton.which);
        if (found == gamepads_.end())
            return true;
        std::uint16_t dsKey = keyForButton(event.cbutton.button);
        pressed_ = pressed_ || (event.type == SDL_CONTROLLERBUTTONDOWN && dsKey != 0);
        if (event.type == SDL_CONTROLLERBUTTONDOWN)
            found->second.buttons |= dsKey;
        else
            found->second.buttons &= std::uint16_t(~dsKey);
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto found = gamepads_.find(event.caxis.which);
        if (found == gamepads_.end())
            return true;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            found->second.stickX = event.caxis.value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            found->second.stickY = event.caxis.value;
        break;
    }
    default:
        return false;
    }
    update();
    return true;
}

// The forgotten keyboard keys must be pressed anew after unblocking, as auto-repeats are ignored.
// Gamepad state is kept up to date meanwhile.
void Input::setBlocked(bool blocked) {
    blocked_ = blocked;
    if (blocked)
        keysDown_.clear();
    update();
}

void Input::releaseKeyboard() {
    keysDown_.clear();
    update();
}

void Input::update() {
    std::uint16_t held = 0;
    for (const auto& [key, dsKey] : keysDown_)
        held |= dsKey;
    for (const auto& [id, gamepad] : gamepads_)
        held |= gamepad.buttons | keysForStick(gamepad.stickX, gamepad.stickY);
    // Zeroed before it is stored, so held() and the latch both see a release.
    if (blocked_)
        held = 0;
    held_ = held;
    latch_.setHeld(held);
}

bool Input::bound(SDL_Keycode key) const {
    for (const std::vector<SDL_Keycode>& keys : bindings_.keys)
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            return true;
    return false;
}

} // namespace desktop
