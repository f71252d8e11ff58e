#include "frame_loop.h"

#include <cstdio>
#include <thread>

#include "game_session.h"
#include "screenshot.h"
#include "user_folders.h"

namespace desktop {

namespace {

// How often a fast replay shows where it is and looks at the events (Esc, closing).
constexpr std::chrono::milliseconds fastLookInterval{100};
// Idle: the picture unchanged for half a second and no key touched. Then only every sixth
// frame's picture is made (a tenth of a second); the game runs every frame as ever, and a key
// or a change of picture brings every frame back at once.
constexpr std::uint64_t idleAfterFrames = 30;
constexpr std::uint64_t idleReadEvery = 6;

void reportTapeFailure(const std::optional<std::string>& failure) {
    if (failure)
        std::fprintf(stderr, "zovrantequimbles: %s\n", failure->c_str());
}

} // namespace

void FrameLoop::onFrame(std::uint64_t frames, const host::Screens& screens) {
    if (tape_.fastForwarding(frames)) {
        auto now = std::chrono::steady_clock::now();
        if (now - lastLook_ >= fastLookInterval) {
            lastLook_ = now;
            window_.present(screens);
            takeEvents(frames, screens);
        }
        reportTapeFailure(tape_.frameDone(frames));
        return;
    }
    // Sleep, then show: each frame reaches the screen at its due time whatever emulating it
    // cost, and the next one is emulated right after the events are read, so the keys it sees
    // are fresh. The model only advances between these sleeps, so the game's busy waits for a
    // key cost no more than any other frame.
    std::this_thread::sleep_until(pacer_.nextDue(frontend::FramePacer::Clock::now()));
    if (window_.present(screens))
        activeAt_ = frames;
    if (!presentedOnce_) {
        presentedOnce_ = true;
        if (reportSince_) {
            std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - *reportSince_;
            std::fprintf(stderr,
                         "zovrantequimbles: first frame presented %.1f ms after start"
                         " (renderer %s)\n",
                         elapsed.count(), window_.rendererName().c_str());
        }
    }
    takeEvents(frames, screens);
    reportTapeFailure(tape_.frameDone(frames));
    readFrames(frames);
}

void FrameLoop::readFrames(std::uint64_t frames) {
    bool idle = frames - activeAt_ >= idleAfterFrames && input_.held() == 0;
    if (!idle) {
        if (nextRead_ != 0)
            host::setFramesRead(host::FramesRead::every());
        nextRead_ = 0;
        return;
    }
    if (nextRead_ > frames)
        return;
    nextRead_ = frames + idleReadEvery;
    host::setFramesRead(host::FramesRead::only(nextRead_));
}

void FrameLoop::takeEvents(std::uint64_t frames, const host::Screens& screens) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            throw frontend::StopRun{};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                throw frontend::StopRun{};
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                input_.releaseKeyboard();
            window_.windowChanged();
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            window_.forgetTexture();
            break;
        case SDL_KEYDOWN:
            activeAt_ = frames;
            takeKey(frames, event.key, screens);
            break;
        default:
            if (input_.handle(event))
                activeAt_ = frames;
            break;
        }
    }
}

void FrameLoop::takeKey(std::uint64_t frames, const SDL_KeyboardEvent& key,
                        const host::Screens& screens) {
    SDL_Keycode code = key.keysym.sym;
    bool enter = code == SDLK_RETURN || code == SDLK_KP_ENTER;
    if (code == SDLK_ESCAPE)
        throw frontend::StopRun{};
    if (code == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT))) {
        if (!key.repeat)
            window_.toggleFullscreen();
        return;
    }
    if (code == SDLK_F1) {
        if (!key.repeat)
            window_.toggleKeyList();
        return;
    }
    if (code == SDLK_h && (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0) {
        if (!key.repeat) {
            window_.showHint(!window_.hintShown());
            if (hintChanged_)
                hintChanged_(window_.hintShown());
        }
        return;
    }
    if (code == SDLK_F12) {
        if (key.repeat)
            return;
        std::string error;
        std::optional<std::string> folder = picturesFolder(error);
        if (std::optional<std::string> path =
                folder ? saveScreenshot(screens, *folder, error) : std::nullopt) {
            std::printf("%s\n", path->c_str());
            tape_.screenshotTaken(frames, *path);
        } else
            std::fprintf(stderr, "zovrantequimbles: %s\n", error.c_str());
        std::fflush(stdout);
        return;
    }
    SDL_Event event{};
    event.key = key;
    input_.handle(event);
}

} // namespace desktop
