// Recordings: a game kept as a key script. Frame by frame it holds the keys the game was
// given, after the frontend's own handling of the keys, so a replay needs none of that; runs of
// the same keys are written as `hold KEYS N` or `wait N`, after a `clock` line and a comment
// naming the program that recorded it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/key_script.h"
#include "host_model.h"

namespace frontend {

class Recording {
  public:
    // `program` is the name and version written in the first line.
    Recording(std::string program, const host::ClockTime& clock);

    // The keys the game is given during a frame. Frames come in order; a frame passed over
    // (the game did not read the keys in it) keeps the keys of the one before.
    void setKeys(std::uint64_t frame, std::uint16_t keys);
    // A comment at the point where `frames` frames have passed (no earlier than any frame
    // given), such as where a screenshot was taken; a replay of what comes before it ends on
    // that frame.
    void mark(std::uint64_t frames, const std::string& note);

    // The recording of the first `frames` frames is settled() + openLines(frames). The settled
    // lines only ever grow at their end; the open ones, the run still going, follow them and
    // only lengthen (a larger count, or more lines), so a file holding an earlier recording
    // is brought up to date by writing the new open lines where the old ones began.
    const std::string& settled() const { return settled_; }
    std::string openLines(std::uint64_t frames) const;
    std::string text(std::uint64_t frames) const { return settled_ + openLines(frames); }

    // Where the recording stands, to go back to when a game goes back to an earlier moment
    // of itself (a save state kept in memory): the settled lines since must be cut off.
    struct Position {
        std::size_t settledLength = 0;
        std::uint64_t settledFrames = 0;
        std::uint16_t openKeys = 0;
        std::uint64_t recorded = 0;
    };
    Position position() const { return {settled_.size(), settledFrames_, openKeys_, recorded_}; }
    // Back to `position`, which must be of this recording, its settled lines unchanged since.
    void rewindTo(const Position& position) {
        settled_.resize(position.settledLength);
        settledFrames_ = position.settledFrames;
        openKeys_ = position.openKeys;
        recorded_ = position.recorded;
    }

  private:
    void settle(std::uint64_t frames); // the open run's first `frames` become a line
    std::string settled_;
    std::uint64_t settledFrames_ = 0; // frames in settled_
    std::uint16_t openKeys_ = 0;      // of the run after them
    std::uint64_t recorded_ = 0;      // frames whose keys were given
};

// The line that names a recording's program: "recorded by zovrantequimbles 0.1.0 (...)".
std::string recordedBy(const std::string& program);

// The largest recording taken where it comes whole rather than as it is read: the page's
// ?replay= download, a game a libretro frontend has loaded. Room for a day and more of busy
// play at 5.5 KB a minute.
inline constexpr std::size_t maxScriptFileMiB = 16;
inline constexpr std::size_t maxScriptFileBytes = maxScriptFileMiB << 20;

} // namespace frontend
