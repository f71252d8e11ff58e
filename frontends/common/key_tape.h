// --replay and --record: the keys the game is given come from a recording while it lasts, then
// from the player; whatever their source they are kept in a recording of the game, which the
// frontend writes out (recording_writer.h) or hands over as it likes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/command_line.h"
#include "common/key_script.h"
#include "common/recording.h"
#include "host_model.h"
#include "support/result.h"

namespace frontend {

// The flags every interactive program takes for it (common/shared_flags.h).
struct TapeOptions {
    std::optional<host::ClockTime> clock; // local time when absent
    std::optional<std::string> recordPath;
    bool force = false; // --record may replace an existing file
    std::optional<std::string> replayPath;
    bool fast = false; // the replay as fast as the machine goes
};

// Whether the flags go together; the failure says what is wrong.
support::Result<void> checkTapeOptions(const TapeOptions& options);

// m:ss of `frames` at the DS's pace, as a replay's length is told.
std::string playTime(std::uint64_t frames);

// The keys of one game, in memory: the replayed recording's first, then the player's.
class KeyTape {
  public:
    // The clock is the one the game powers on with; `replay` gives the keys while it lasts.
    explicit KeyTape(const host::ClockTime& clock, std::optional<KeyScript> replay = std::nullopt);

    // From now on every frame's keys are kept, in a recording whose first line names
    // `program` and its version ("zovrantequimbles 0.1.0").
    void record(const std::string& program);

    const host::ClockTime& clock() const { return clock_; }
    // The frames the replayed recording lasts; 0 without one.
    std::uint64_t replayFrames() const { return replay_ ? replay_->frames() : 0; }
    // The replayed recording's keys during `frame`; none past its end.
    std::uint16_t replayKeys(std::uint64_t frame) const {
        return replay_ ? replay_->keysAt(frame) : 0;
    }
    // The keys the game is given during `frame`, the player's keys being `player`.
    std::uint16_t keys(std::uint64_t frame, std::uint16_t player);
    // A note in the recording where `framesCompleted` frames have passed.
    void mark(std::uint64_t framesCompleted, const std::string& note);
    // What the game was given so far; null unless recorded.
    const Recording* recording() const { return recording_ ? &*recording_ : nullptr; }
    Recording* recording() { return recording_ ? &*recording_ : nullptr; }

  private:
    host::ClockTime clock_;
    std::optional<KeyScript> replay_;
    std::optional<Recording> recording_;
};

} // namespace frontend
