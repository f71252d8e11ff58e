// zovrantequimbles-term: the game in a terminal, each 8x8 cell of the DS screens one character
// cell, at the DS's own pace.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <langinfo.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "clock_setting.h"
#include "game_session.h"
#include "key_repeat.h"
#include "message_text.h"
#include "options.h"
#include "play_loop.h"
#include "standard_output.h"
#include "terminal.h"
#include "version.h"

namespace {

constexpr int exitTerminalFailed = 1;
constexpr int exitBadInput = 2;
constexpr int exitModelStop = 4;

void reportError(const std::string& message) {
    std::cerr << "zovrantequimbles-term: " << frontend::oneLine(message) << "\n";
}

bool wantFirstPictureReport() {
    const char* setting = std::getenv("ZQ_REPORT_FIRST_FRAME");
    return setting != nullptr && std::strcmp(setting, "1") == 0;
}

terminal::Drawing drawingFor(const terminal::Terminal& terminal) {
    std::setlocale(LC_CTYPE, "");
    bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return {terminal::chooseDepth(std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
                                  terminal.colours(), terminal.describedRgb()),
            unicode};
}

int run(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    terminal::ParsedOptions parsed = terminal::parseTermOptions(arguments);
    switch (parsed.outcome) {
    case terminal::ParseOutcome::help:
        std::cout << terminal::termUsage;
        return 0;
    case terminal::ParseOutcome::version:
        std::cout << "zovrantequimbles-term " << ZQ_VERSION << "\n";
        return 0;
    case terminal::ParseOutcome::error:
        reportError(parsed.error);
        return exitBadInput;
    case terminal::ParseOutcome::run:
        break;
    }
    const terminal::TermOptions& options = parsed.options;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        reportError("standard input and output must be a terminal; zovrantequimbles-headless "
                    "runs the game without one");
        return exitBadInput;
    }

    std::string error;
    frontend::RunResult result{frontend::RunEnd::stopped, {}};
    std::optional<double> firstPicture;
    {
        terminal::Terminal terminal;
        if (!terminal.open(error)) {
            reportError(error);
            return exitBadInput;
        }
        try {
            terminal.enter();
            terminal::TerminalKeys keys;
            frontend::KeyRepeat repeat(options.repeat);
            terminal::PlayLoop loop(terminal, keys, drawingFor(terminal));
            if (wantFirstPictureReport())
                loop.timeFirstPicture(started);
            host::setKeySource(
                [&](std::uint64_t frame) { return repeat.filter(keys.read(frame), frame); });
            host::setFrameHook(
                [&](std::uint64_t, const host::Screens& screens) { loop.onFrame(screens); });
            result = frontend::runGame(options.clock ? *options.clock : frontend::localClock());
            firstPicture = loop.firstPictureMilliseconds();
        } catch (const terminal::TerminalGone& gone) {
            error = gone.what();
        }
        host::setFrameHook(nullptr);
        host::setKeySource(nullptr);
    } // the terminal is left as it was found here, before any message
    if (!error.empty()) {
        reportError(error);
        return exitTerminalFailed;
    }
    if (firstPicture)
        std::fprintf(stderr, "zovrantequimbles-term: first picture written %.1f ms after start\n",
                     *firstPicture);
    if (result.end == frontend::RunEnd::modelStop) {
        reportError("stopped at frame " + std::to_string(host::framesCompleted()) + ": " +
                    result.message);
        return exitModelStop;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    frontend::holdStandardDescriptors();
    return frontend::finishStandardOutput("zovrantequimbles-term", run(argc, argv));
}
