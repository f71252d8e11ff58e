// zovrantequimbles: the game in a window, at the DS's own pace, with keyboard or gamepad.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/clock_setting.h"
#include "common/end_signals.h"
#include "common/play_session_files.h"
#include "desktop/display_messages.h"
#include "desktop/game_window.h"
#include "desktop/help_text.h"
#include "desktop/input.h"
#include "desktop/options.h"
#include "desktop/sdl_handles.h"
#include "desktop/settings.h"
#include "desktop/window_frame.h"
#include "support/exit_status.h"
#include "support/message_text.h"
#include "support/standard_output.h"

namespace {

using support::exitBadInput;
using support::exitDisplayLost;
constexpr int exitNoWindow = support::exitFailure;

// SDL falls back to drivers that draw into memory when it finds no display; unless asked for
// by name, those would run an invisible game.
bool onRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && std::strcmp(asked, driver) == 0;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool wantFirstFrameReport() {
    const char* setting = std::getenv("ZQ_REPORT_FIRST_FRAME");
    return setting != nullptr && std::strcmp(setting, "1") == 0;
}

int run(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    frontend::PlayStart<desktop::WindowOptions> start =
        frontend::startPlay(desktop::parseWindowOptions({argv + 1, argv + argc}),
                            "zovrantequimbles", desktop::windowUsage());
    if (!start.session)
        return start.exitStatus;
    const desktop::WindowOptions& options = start.options;
    std::optional<frontend::PlaySession>& session = start.session;

    // With no X or Wayland display named, only the console's own is left to try; asking
    // Wayland anyway has its library complain on stderr before our message.
    if (!isSet("SDL_VIDEODRIVER") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    // Until the window stands, the libraries beneath SDL keep their complaints to themselves.
    std::optional<desktop::LibraryMessagesSilenced> quiet(std::in_place);
    desktop::SdlLibrary sdl(SDL_INIT_VIDEO);
    if (!sdl.ready() || !onRealDisplay()) {
        std::string detail = sdl.ready() ? "" : std::string(" (SDL: ") + SDL_GetError() + ")";
        quiet.reset();
        std::cerr << "zovrantequimbles: no X or Wayland display to open a window on"
                  << support::oneLine(detail)
                  << "; zovrantequimbles-term plays it in a terminal, zovrantequimbles-headless"
                     " runs it without one\n";
        return exitNoWindow;
    }
    // The recording is written whole before the window ends for want of its display.
    desktop::endOnLostDisplay("zovrantequimbles", exitDisplayLost,
                              [&session] { session->finish(); });
    // A hang-up (the session ending) closes the window as SIGTERM does, the recording whole.
    frontend::takeEndSignal(SIGHUP);
    // Without gamepad support the keyboard still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    // What cannot be used of the settings file is said once, line by line; the rest plays. A
    // file that cannot be read at all leaves the defaults.
    const std::string settingsPath = desktop::settingsPath();
    desktop::LoadedSettings loaded = desktop::loadSettings(settingsPath);
    desktop::Settings saved = loaded.settings;
    bool repeatOn = options.repeat.value_or(saved.repeat);

    std::string notice;
    support::Result<desktop::GameWindow> window = desktop::GameWindow::open(
        {options.scale || options.fit ? options.scale : saved.scale, options.fullscreen, saved.hint,
         saved.layout, saved.colours, options.scale ? false : options.fit || saved.fit},
        notice);
    quiet.reset();
    if (!window) {
        std::cerr << "zovrantequimbles: " << support::oneLine(window.error())
                  << "; zovrantequimbles-headless runs the game without a window\n";
        return exitNoWindow;
    }
    // Said once stderr is ours again.
    for (const std::string& problem : desktop::settingsProblems(loaded))
        std::cerr << "zovrantequimbles: " << support::oneLine(problem) << "\n";
    if (!notice.empty())
        std::cerr << "zovrantequimbles: " << notice << "\n";
    desktop::WindowKeys windowKeys(saved.bindings);
    // The list says what was wrong with the file: the reason it could not be read, or each line
    // skipped.
    std::vector<std::string> settingsNotes;
    if (!loaded.error.empty())
        settingsNotes.push_back(support::oneLine(loaded.error));
    else if (!loaded.skipped.empty())
        settingsNotes.push_back("Skipped in settings file " +
                                support::quotedArgument(settingsPath) + ":");
    for (const desktop::SkippedLine& line : loaded.skipped)
        settingsNotes.push_back(
            support::oneLine("line " + std::to_string(line.number) + ": " + line.reason));
    window->setHelp(desktop::helpLineRows(saved.bindings),
                    desktop::keyListLines(saved.bindings, repeatOn, windowKeys.listLines(),
                                          settingsNotes, options.where.over(saved.where)));
    if (!loaded.error.empty())
        window->showNotice({"settings.ini not used:", "F1 says why"}, std::chrono::seconds(8));
    else if (!loaded.skipped.empty())
        window->showNotice({"settings.ini: " + std::to_string(loaded.skipped.size()) +
                                (loaded.skipped.size() == 1 ? " line" : " lines") + " skipped",
                            "F1 says which"},
                           std::chrono::seconds(8));
    else if (!notice.empty())
        window->showNotice({"Scale lowered to fit", "the display"}, std::chrono::seconds(4));

    desktop::Input input(session->keyLatch());
    input.setBindings(saved.bindings);
    session->setRepeat(repeatOn);
    desktop::WindowFrame loop(*window, input, *session, windowKeys);
    loop.setGreeting(desktop::windowGreeting(saved.bindings));
    loop.setWhereSettings(options.where.over(saved.where));
    // Hiding or showing the help line is remembered in its own line of the file.
    loop.onHelpLineChanged([&](bool shown) {
        if (support::Result<void> changed =
                desktop::changeSetting(settingsPath, "window", "hint", shown ? "shown" : "hidden");
            !changed)
            std::cerr << "zovrantequimbles: " << support::oneLine(changed.error()) << "\n";
    });
    // So is the layout F9 chose, as the page remembers its choice.
    loop.onLayoutChanged([&](frontend::LayoutChoice layout) {
        if (support::Result<void> changed = desktop::changeSetting(settingsPath, "window", "layout",
                                                                   desktop::layoutName(layout));
            !changed)
            std::cerr << "zovrantequimbles: " << support::oneLine(changed.error()) << "\n";
    });
    bool speaking = options.speak.value_or(saved.speak);
    loop.setSpeaking(speaking);
    loop.setSounds(options.sounds.value_or(saved.sounds.value_or(speaking)));
    if (wantFirstFrameReport())
        loop.reportFirstFrame(started);
    if (support::Result<void> placed = session->start(); !placed) {
        std::cerr << "zovrantequimbles: " << placed.error() << "\n";
        return exitBadInput;
    }
    frontend::RunResult result = session->play(loop);
    session->finish();
    return session->exitStatus(result);
}

} // namespace

int main(int argc, char** argv) {
    support::holdStandardDescriptors();
    return support::finishStandardOutput("zovrantequimbles", run(argc, argv));
}
