#include "common/key_tape.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/clock_setting.h"
#include "support/message_text.h"
#include "support/output_file.h"
#include "support/version.h"

namespace frontend {

std::string playTime(std::uint64_t frames) {
    auto seconds = std::uint64_t(double(frames) / host::framesPerSecond);
    std::string text = std::to_string(seconds / 60) + ":";
    text += char('0' + seconds % 60 / 10);
    text += char('0' + seconds % 10);
    return text;
}

namespace {

// What a kill may lose of the game, and a power cut.
constexpr std::chrono::seconds writeInterval{1};
constexpr std::chrono::seconds syncInterval{5};

} // namespace

bool takeTapeFlag(CommandLine& line, TapeOptions& options, std::string& error) {
    const std::string& flag = line.flag();
    if (flag == "--force" && line.bare()) {
        options.force = true;
    } else if (flag == "--fast" && line.bare()) {
        options.fast = true;
    } else if (flag == "--record" || flag == "--replay") {
        auto text = line.value();
        if (!text)
            error = flag + " needs a file name";
        else
            (flag == "--record" ? options.recordPath : options.replayPath) = *text;
    } else {
        return false;
    }
    return true;
}

std::optional<std::string> tapeOptionsProblem(const TapeOptions& options) {
    if (options.fast && !options.replayPath)
        return "--fast goes with --replay FILE";
    if (options.force && !options.recordPath)
        return "--force goes with --record FILE";
    return std::nullopt;
}

std::optional<KeyTape> KeyTape::prepare(const TapeOptions& options, const std::string& program,
                                        std::string& error) {
    KeyTape tape(options.clock ? *options.clock : frontend::localClock());
    if (options.replayPath) {
        frontend::LoadedScript loaded = frontend::loadScriptFile(*options.replayPath, "recording");
        if (!loaded.script) {
            error = loaded.error;
            return std::nullopt;
        }
        if (!options.clock && loaded.clock)
            tape.clock_ = *loaded.clock;
        tape.replayFrames_ = loaded.script->frames();
        tape.replay_ = std::move(loaded.script);
        tape.fast_ = options.fast;
    }
    if (options.recordPath) {
        const std::string& path = *options.recordPath;
        struct stat status {};
        if (!options.force && ::lstat(path.c_str(), &status) == 0) {
            error = "the recording " + frontend::quotedArgument(path) +
                    " already exists; --force replaces it";
            return std::nullopt;
        }
        // Found unwritable now rather than once the game is on. Nothing is made yet: the
        // output routine's signal handlers come with its first file, and by the time of the
        // first write the frontend has its own, so that Ctrl+C or SIGTERM can end the game
        // through its own end, which writes the whole recording.
        if (std::optional<std::string> why = frontend::outputProblem(path, {.what = "recording"})) {
            error = *why;
            return std::nullopt;
        }
        tape.recordPath_ = path;
        if (path != "-" && (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)))
            tape.file_.emplace(path, !options.force);
        tape.recording_.emplace(program + " " + ZQ_VERSION, tape.clock_);
    }
    return tape;
}

std::uint16_t KeyTape::keys(std::uint64_t frame, std::uint16_t player) {
    std::uint16_t given = frame < replayFrames_ ? replay_->keysAt(frame) : player;
    if (recording_)
        recording_->setKeys(frame, given);
    return given;
}

bool KeyTape::write(std::uint64_t framesCompleted, bool durable, std::string& error) {
    Clock::time_point now = Clock::now();
    lastWrite_ = now;
    if (durable)
        lastSync_ = now;
    if (file_)
        return file_->update(*recording_, framesCompleted, durable, error);
    return frontend::writeOutputFile(*recordPath_, recording_->text(framesCompleted), error,
                                     {.what = "recording"});
}

bool KeyTape::start(std::string& error) {
    if (!file_)
        return true;
    // Made only where no file is, unless --force: another program may have made one since.
    if (write(0, true, error))
        return true;
    if (file_->lastErrorNumber() == EEXIST)
        error = "the recording " + frontend::quotedArgument(*recordPath_) +
                " already exists; --force replaces it";
    return false;
}

std::optional<std::string> KeyTape::frameDone(std::uint64_t framesCompleted) {
    if (!file_)
        return std::nullopt;
    Clock::time_point now = Clock::now();
    if (now - lastWrite_ < writeInterval)
        return std::nullopt;
    std::string error;
    if (write(framesCompleted, now - lastSync_ >= syncInterval, error)) {
        writeFailure_.reset();
        return std::nullopt;
    }
    bool begun = !writeFailure_;
    writeFailure_ = error;
    return begun ? std::optional(error) : std::nullopt;
}

void KeyTape::screenshotTaken(std::uint64_t framesCompleted, const std::string& path) {
    if (recording_)
        recording_->mark(framesCompleted,
                         "screenshot at frame " + std::to_string(framesCompleted) + ": " + path);
}

bool KeyTape::finish(std::uint64_t framesCompleted, std::string& error) {
    if (!recording_ || write(framesCompleted, true, error)) {
        writeFailure_.reset();
        return true;
    }
    writeFailure_ = error;
    return false;
}

} // namespace frontend
