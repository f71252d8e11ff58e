// zovrantequimbles-headless: runs the game on the DS model with no window, for scripted play
// and tests, then reports the screens and the game's state.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/end_signals.h"
#include "common/game_words.h"
#include "common/play_session.h"
#include "common/png_file.h"
#include "common/recording_writer.h"
#include "common/text_view.h"
#include "headless/invariants.h"
#include "headless/options.h"
#include "headless/state_json.h"
#include "robot/robot.h"
#include "support/exit_status.h"
#include "support/output_file.h"
#include "support/standard_output.h"
#include "support/version.h"

namespace {

using support::exitBadInput;
using support::exitBrokenRule;
using support::exitFailure;

// One line on stderr: control characters in what the user gave (a path, say) become '?'.
void reportError(const std::string& message) {
    std::cerr << "zovrantequimbles-headless: " << support::oneLine(message) << "\n";
}

void printText() {
    const host::Screens& screens = host::displayedScreens();
    frontend::ScreenFonts fonts = frontend::screenFonts();
    std::cout << "top:\n"
              << frontend::readText(screens.upper, fonts.upper) << "bottom:\n"
              << frontend::readText(screens.lower, fonts.lower);
}

int run(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Run bare, it would play no frames and report nothing: say how it is used instead.
    if (arguments.empty()) {
        std::cerr << headless::headlessShortUsage();
        return exitBadInput;
    }
    headless::ParsedOptions parsed = headless::parseHeadlessOptions(arguments);
    if (parsed.outcome != frontend::ParseOutcome::run)
        return frontend::answerCommandLine(parsed.outcome, parsed.error,
                                           "zovrantequimbles-headless",
                                           headless::headlessUsage().c_str(), ZQ_VERSION);
    const headless::HeadlessOptions& options = parsed.options;
    // A recording is written whatever ends the run: a signal ends it through its own end.
    if (options.recordPath)
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            frontend::takeEndSignal(signal);

    std::optional<frontend::PendingPng> png;
    if (options.pngPath) {
        support::Result<frontend::PendingPng> opened = frontend::PendingPng::open(*options.pngPath);
        if (!opened) {
            reportError(opened.error());
            return exitBadInput;
        }
        png.emplace(std::move(*opened));
    }

    const std::uint64_t totalFrames = options.keys.frames() + options.extraFrames;
    // Written once, after the run whatever its end: standard output and a FIFO take one
    // recording, not an empty one first. A path that cannot be written is refused before.
    std::unique_ptr<frontend::RecordingSink> recordingFile;
    if (options.recordPath) {
        if (support::Result<void> writable =
                support::checkOutputPath(*options.recordPath, {.what = "recording"});
            !writable) {
            reportError(writable.error());
            return exitBadInput;
        }
        recordingFile = std::make_unique<frontend::RecordingWriter>(
            frontend::RecordingWriter::atEnd(*options.recordPath));
    }
    // The script's keys move to the tape: a long recording's are not held twice.
    frontend::PlaySetup setup;
    setup.program = "zovrantequimbles-headless";
    setup.clock = options.clock;
    setup.replay = std::move(parsed.options.keys);
    setup.record = options.recordPath.has_value();
    setup.sink = std::move(recordingFile);
    frontend::PlaySession session = frontend::PlaySession::make(std::move(setup));
    // Only the last frame's picture is looked at, and only for --png and --text.
    bool picture = options.pngPath || options.text;
    host::setFramesRead(picture ? host::FramesRead::only(totalFrames) : host::FramesRead::none());
    frontend::GameWords words;
    std::string told;
    // The vertical-blank wait ends every pass of play, and only those: the title and the
    // ending never call it, so the world model is checked only while it is meant to hold.
    std::uint64_t gamesCompleted = 0;
    std::optional<std::string> brokenRule;
    frontend::RunResult result{frontend::RunEnd::stopped, {}};
    if (totalFrames > 0) {
        result = session.run({
            .frame =
                [&](std::uint64_t frames, const host::Screens&, frontend::FramePace) {
                    // W's answer knows what was bumped into from every frame's texts.
                    if (options.messages || options.where)
                        for (const std::string& text : words.frameDone())
                            if (options.messages)
                                told += std::to_string(frames) + "\t" + text + "\n";
                    if (frames >= totalFrames || frontend::endSignal() != 0)
                        throw frontend::StopRun{};
                },
            .vblankWait =
                [&](std::uint64_t frame) {
                    if (kittenFound)
                        ++gamesCompleted;
                    if (!options.check)
                        return;
                    if ((brokenRule = headless::brokenRuleAt(frame)))
                        throw frontend::StopRun{};
                },
        });
    } else {
        host::powerOn(session.clock()); // nothing runs: the screens are as at power-on
    }
    session.finish();
    if (frontend::endSignal() != 0) {
        png.reset(); // nothing but the recording of a run cut short
        frontend::endAsSignalled();
    }
    if (support::ExitStatus status = session.exitStatus(result); status != support::exitSuccess)
        return status;
    if (brokenRule) {
        reportError(*brokenRule);
        return exitBrokenRule;
    }

    if (png) {
        if (support::Result<void> written = png->commit(host::displayedScreens()); !written) {
            reportError(written.error());
            return exitFailure;
        }
    }
    if (options.messages)
        std::cout << told;
    if (options.where)
        std::cout << words.whereAmI(options.whereList.over({})) << "\n";
    if (options.text)
        printText();
    if (options.state)
        std::cout << headless::gameStateJson(host::framesCompleted(), gamesCompleted) << "\n";
    return support::exitSuccess;
}

} // namespace

int main(int argc, char** argv) {
    support::holdStandardDescriptors();
    return support::finishStandardOutput("zovrantequimbles-headless", run(argc, argv));
}
