// zovrantequimbles-term: the game in a terminal, each 8x8 cell of the DS screens one character
// cell, at the DS's own pace.
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <langinfo.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/clock_setting.h"
#include "common/play_session_files.h"
#include "support/exit_status.h"
#include "support/message_text.h"
#include "support/standard_output.h"
#include "terminal/options.h"
#include "terminal/terminal.h"
#include "terminal/terminal_frame.h"

namespace {

using support::exitBadInput;

void reportError(const std::string& message) {
    std::cerr << "zovrantequimbles-term: " << support::oneLine(message) << "\n";
}

// Only the exact value 1 asks for the report; unset, empty or any other text leaves it off.
bool wantFirstPictureReport() {
    const char* setting = std::getenv("ZQ_REPORT_FIRST_FRAME");
    return setting != nullptr && std::strcmp(setting, "1") == 0;
}

// Terminals that draw the sextants themselves rather than from a font, which may lack them.
bool drawsSextants() {
    auto has = [](const char* name, std::initializer_list<const char*> values) {
        const char* value = std::getenv(name);
        for (const char* wanted : values)
            if (value != nullptr && std::strcmp(value, wanted) == 0)
                return true;
        return false;
    };
    return has("TERM", {"xterm-kitty", "foot", "foot-extra", "wezterm"}) ||
           has("TERM_PROGRAM", {"WezTerm"}) || std::getenv("KITTY_WINDOW_ID") != nullptr;
}

terminal::Drawing drawingFor(const terminal::Terminal& terminal, terminal::BlocksChoice choice) {
    std::setlocale(LC_CTYPE, "");
    bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    using terminal::BlockSet;
    BlockSet blocks = drawsSextants() ? BlockSet::sextants : BlockSet::quadrants;
    switch (choice) {
    case terminal::BlocksChoice::automatic:
        break;
    case terminal::BlocksChoice::halves:
        blocks = BlockSet::halves;
        break;
    case terminal::BlocksChoice::quadrants:
        blocks = BlockSet::quadrants;
        break;
    case terminal::BlocksChoice::sextants:
        blocks = BlockSet::sextants;
        break;
    }
    return {terminal::chooseDepth(std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
                                  terminal.colours(), terminal.describedRgb()),
            unicode, blocks};
}

int run(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    frontend::PlayStart<terminal::TermOptions> start =
        frontend::startPlay(terminal::parseTermOptions({argv + 1, argv + argc}),
                            "zovrantequimbles-term", terminal::termUsage());
    if (!start.session)
        return start.exitStatus;
    const terminal::TermOptions& options = start.options;
    std::optional<frontend::PlaySession>& session = start.session;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        reportError("standard input and output must be a terminal; zovrantequimbles-headless "
                    "runs the game without one");
        return exitBadInput;
    }

    frontend::RunResult result{frontend::RunEnd::stopped, {}};
    std::optional<double> firstPicture;
    int endSignal = 0;
    {
        terminal::Terminal terminal;
        if (support::Result<void> opened = terminal.open(options.screenReader); !opened) {
            reportError(opened.error());
            return exitBadInput;
        }
        if (support::Result<void> placed = session->start(); !placed) {
            reportError(placed.error());
            return exitBadInput;
        }
        try {
            terminal.enter();
            terminal::TerminalKeys keys(session->keyLatch());
            session->setRepeat(options.repeat);
            terminal::TerminalFrame loop(terminal, keys, *session,
                                         drawingFor(terminal, options.blocks), options.screenReader,
                                         options.blocks == terminal::BlocksChoice::automatic);
            // Lines of text need no pictures: the model draws none.
            if (options.screenReader)
                host::setFramesRead(host::FramesRead::none());
            loop.setWhereSettings(options.where.over({}));
            if (wantFirstPictureReport())
                loop.timeFirstPicture(started);
            result = session->play(
                loop, [&](std::uint64_t frame) { return keys.read(frame); }, !options.screenReader);
            firstPicture = loop.firstPictureMilliseconds();
        } catch (const terminal::TerminalGone& gone) {
            result = {frontend::RunEnd::lost, gone.what()};
        }
        endSignal = terminal.endSignal();
    } // the terminal is left as it was found here, before any message
    // Said if the last write failed, the one at the end: a failure that a later write mended
    // is not.
    session->finish();
    if (endSignal != 0) {
        // Ended by the signal after all, as the shell expects.
        std::signal(endSignal, SIG_DFL);
        std::raise(endSignal);
    }
    if (firstPicture)
        std::fprintf(stderr, "zovrantequimbles-term: first picture written %.1f ms after start\n",
                     *firstPicture);
    return session->exitStatus(result);
}

} // namespace

int main(int argc, char** argv) {
    support::holdStandardDescriptors();
    return support::finishStandardOutput("zovrantequimbles-term", run(argc, argv));
}
