// The model itself: its state, what power-on sets, and what the frontend plugs in.
#include <cstddef>
#include <cstring>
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

Model::Model() {
    engine[0].isMain = true;
    engine[0].bgSpaceMask = mainBgPages * pageSize - 1;
    engine[0].palette = palette.data();
    engine[1].bgSpaceMask = subBgPages * pageSize - 1;
    engine[1].palette = palette.data() + 512;
}

void powerOn(const ClockTime& clock) {
    // Rebuilt in place: the model is too large for a temporary on the stack.
    model.~Model();
    new (&model) Model();
    model.poweredOn = true;
    timeInLine = 0;
    model.powerControl = 0x8203; // both LCDs and 2D engines on, main engine on the upper screen
    model.transferRegion[hoursOffset] = std::uint8_t(clock.hours);
    model.transferRegion[minutesOffset] = std::uint8_t(clock.minutes);
    model.transferRegion[secondsOffset] = std::uint8_t(clock.seconds);
}

// The model is plain data but for a refusal's text, empty while the model runs: copied whole,
// at the same address, it is the model again.
std::size_t modelStateSize() {
    return sizeof model + sizeof timeInLine;
}

bool copyModelState(void* to) {
    for (const Engine& engine : model.engine)
        if (!engine.plan.refusal.empty())
            return false;
    std::memcpy(to, static_cast<const void*>(&model), sizeof model);
    std::memcpy(static_cast<char*>(to) + sizeof model, &timeInLine, sizeof timeInLine);
    return true;
}

std::array<ByteRange, 2> modelPixelBytes() {
    auto offset = [](const void* field) {
        return std::size_t(static_cast<const char*>(field) - reinterpret_cast<const char*>(&model));
    };
    return {
        {{offset(&model.vram), sizeof model.vram}, {offset(&model.screens), sizeof model.screens}}};
}

void restoreModelState(const void* from) {
    std::memcpy(static_cast<void*>(&model), from, sizeof model);
    std::memcpy(&timeInLine, static_cast<const char*>(from) + sizeof model, sizeof timeInLine);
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
void setFramesRead(FramesRead frames) {
    hooks.framesRead = frames;
}

const Screens& displayedScreens() {
    return model.screens[model.scanout ^ 1];
}
bool mainEngineOnUpperScreen() {
    return (model.powerControl & 0x8000) != 0;
}

} // namespace host
