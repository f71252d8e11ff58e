// Virtual time. It moves only where the game touches time: a read of the scanline counter or
// of the keys spends the rest of the current line, and the vertical-blank wait spends lines
// up to the next blank. A run is therefore the same every time for the same keys and clock.
#include <cstddef>
#include <new>

#include "ds_services.h"
#include "model_state.h"

namespace host {

Model model;
Hooks hooks;

namespace {

// Where the transfer region keeps the clock bytes.
constexpr std::size_t hoursOffset = offsetof(TransferRegion, time.rtc.hours);
constexpr std::size_t minutesOffset = offsetof(TransferRegion, time.rtc.minutes);
constexpr std::size_t secondsOffset = offsetof(TransferRegion, time.rtc.seconds);
static_assert(sizeof(TransferRegion) <= 16);

} // namespace

void latchReferencePoints(Engine& engine) {
    engine.lineX = engine.refX;
    engine.lineY = engine.refY;
}

void advanceLine() {
    int line = int(model.line % linesPerFrame);
    if (line < screenHeight) {
        Screens& out = model.screens[model.scanout];
        bool mainOnUpper = (model.powerControl & 0x8000) != 0;
        std::uint16_t* upper = out.upper.data() + line * screenWidth;
        std::uint16_t* lower = out.lower.data() + line * screenWidth;
        renderLine(0, line, mainOnUpper ? upper : lower);
        renderLine(1, line, mainOnUpper ? lower : upper);
    }
    ++model.line;
    line = int(model.line % linesPerFrame);
    if (line == firstBlankLine) {
        if (model.interruptEnable & 1)
            model.interruptFlags |= 1;
        const Screens& complete = model.screens[model.scanout];
        model.scanout ^= 1;
        ++model.frames;
        if (hooks.frameHook)
            hooks.frameHook(model.frames, complete);
    } else if (line == 0) {
        for (Engine& engine : model.engine)
            latchReferencePoints(engine);
    }
}

std::uint16_t keyRegister() {
    advanceLine();
    std::uint16_t down = hooks.keys ? hooks.keys(model.line / linesPerFrame) : 0;
    return std::uint16_t(~down & 0x3FF);
}

void powerOn(const ClockTime& clock) {
    // Rebuilt in place: the model is too large for a temporary on the stack.
    model.~Model();
    new (&model) Model();
    model.powerControl = 0x8203; // both LCDs and 2D engines on, main engine on the upper screen
    model.transferRegion[hoursOffset] = std::uint8_t(clock.hours);
    model.transferRegion[minutesOffset] = std::uint8_t(clock.minutes);
    model.transferRegion[secondsOffset] = std::uint8_t(clock.seconds);
}

void setKeySource(KeySource source) {
    hooks.keys = std::move(source);
}
void setFrameHook(FrameHook hook) {
    hooks.frameHook = std::move(hook);
}
void setVBlankWaitHook(VBlankWaitHook hook) {
    hooks.vblankWaitHook = std::move(hook);
}

std::uint64_t framesCompleted() {
    return model.frames;
}
std::uint64_t linesElapsed() {
    return model.line;
}
const Screens& displayedScreens() {
    return model.screens[model.scanout ^ 1];
}
bool mainEngineOnUpperScreen() {
    return (model.powerControl & 0x8000) != 0;
}

} // namespace host
