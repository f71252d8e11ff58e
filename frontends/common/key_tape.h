// --replay and --record: the keys the game is given come from a recording while it lasts, then
// from the player; whatever their source they are kept in a recording that is written out as
// the game goes, so that the file is a whole recording at every moment.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/command_line.h"
#include "common/key_script.h"
#include "common/recording.h"
#include "common/recording_file.h"
#include "host_model.h"

namespace frontend {

// The flags every interactive program takes for it.
struct TapeOptions {
    std::optional<host::ClockTime> clock; // local time when absent
    std::optional<std::string> recordPath;
    bool force = false; // --record may replace an existing file
    std::optional<std::string> replayPath;
    bool fast = false; // the replay as fast as the machine goes
};

// Takes the current flag if it is --record, --replay, --force or --fast; false if it is none
// of them. A flag taken without its value sets `error`.
bool takeTapeFlag(CommandLine& line, TapeOptions& options, std::string& error);
// What is wrong with the flags taken together, if anything.
std::optional<std::string> tapeOptionsProblem(const TapeOptions& options);

// m:ss of `frames` at the DS's pace, as a replay's length is told.
std::string playTime(std::uint64_t frames);

class KeyTape {
  public:
    // Reads the recording to replay and checks that the one to record may be written, before
    // anything is shown. `program` ("zovrantequimbles") names the recording's maker. Nullopt
    // with the one-line message.
    static std::optional<KeyTape> prepare(const TapeOptions& options, const std::string& program,
                                          std::string& error);

    // The clock at power-on: --clock, else the replayed recording's clock line, else local time.
    const host::ClockTime& clock() const { return clock_; }
    // True while a --fast replay has frames left: they are run, not shown at the DS's pace.
    bool fastForwarding(std::uint64_t framesCompleted) const {
        return fast_ && framesCompleted < replayFrames_;
    }
    // The frames a --fast replay runs before it hands over: the only one of them whose
    // picture the model need make (what it shows meanwhile is read with host::screensNow).
    std::uint64_t fastFrames() const { return fast_ ? replayFrames_ : 0; }

    // The frames the replayed recording lasts; 0 without --replay.
    std::uint64_t replayFrames() const { return replayFrames_; }
    // The keys the game is given during `frame`, the player's keys being `player`.
    std::uint16_t keys(std::uint64_t frame, std::uint16_t player);
    // Puts the empty recording in place; false with the message if it cannot be written.
    bool start(std::string& error);
    // After every frame: brings the file up to date once a second has passed since the last
    // time, so a crash or a kill loses at most that; on the disk itself every few seconds, so
    // a power cut loses little more. A failure is returned when it begins, to be said once.
    std::optional<std::string> frameDone(std::uint64_t framesCompleted);
    // Why the last write of the recording failed, while it is so: to be shown until a write
    // works again.
    const std::optional<std::string>& writeFailure() const { return writeFailure_; }
    // F12 wrote `path` showing the frame `framesCompleted` ended.
    void screenshotTaken(std::uint64_t framesCompleted, const std::string& path);
    // Writes the whole recording at the end; false with the message.
    bool finish(std::uint64_t framesCompleted, std::string& error);

  private:
    using Clock = std::chrono::steady_clock;
    KeyTape(const host::ClockTime& clock) : clock_(clock) {}
    bool write(std::uint64_t framesCompleted, bool durable, std::string& error);

    host::ClockTime clock_;
    std::optional<frontend::KeyScript> replay_;
    std::uint64_t replayFrames_ = 0;
    bool fast_ = false;
    std::optional<std::string> recordPath_;
    // A regular file, brought up to date as the game goes; anything else (standard output, a
    // FIFO, a device) is written once, at the end.
    std::optional<frontend::RecordingFile> file_;
    std::optional<frontend::Recording> recording_;
    Clock::time_point lastWrite_;
    Clock::time_point lastSync_;
    std::optional<std::string> writeFailure_; // tried again quietly until a write works
};

} // namespace frontend
