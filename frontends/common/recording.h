// Recordings: a game kept as a key script. Frame by frame it holds the keys the game was
// given, after the frontend's own handling of the keys, so a replay needs none of that; runs of
// the same keys are written as `hold KEYS N` or `wait N`, after a `clock` line and a comment
// naming the program that recorded it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host_model.h"
#include "key_script.h"

namespace frontend {

class Recording {
  public:
    // `program` is the name and version written in the first line.
    Recording(std::string program, const host::ClockTime& clock);

    // The keys the game is given during a frame. Frames come in order; a frame passed over
    // (the game did not read the keys in it) keeps the keys of the one before.
    void setKeys(std::uint64_t frame, std::uint16_t keys);
    // A comment at the point where `frames` frames have passed, such as where a screenshot was
    // taken; a replay of what comes before it ends on that frame.
    void mark(std::uint64_t frames, const std::string& note);
    // The recording of the first `frames` frames.
    std::string text(std::uint64_t frames) const;

  private:
    struct Run {
        std::uint16_t keys;
        std::uint64_t frames;
    };
    std::string program_;
    host::ClockTime clock_;
    std::vector<Run> runs_;
    std::uint64_t recorded_ = 0; // frames in runs_
    std::vector<std::pair<std::uint64_t, std::string>> marks_;
};

// The line that names a recording's program: "recorded by zovrantequimbles 0.1.0 (...)".
std::string recordedBy(const std::string& program);

// Room for the longest run a script may ask for (8,000,000 frames, some 37 hours) at the
// 5.5 KB a minute of busy play, so that any recording the window writes replays.
inline constexpr std::size_t maxScriptFileMiB = 16;
inline constexpr std::size_t maxScriptFileBytes = maxScriptFileMiB << 20;

// Reads a key script or recording from a file of at most maxScriptFileMiB. `what` names it in
// messages
// ("key script", "recording").
struct LoadedScript {
    std::optional<KeyScript> script; // nullopt with the message in error
    std::optional<host::ClockTime> clock;
    std::string error;
};
LoadedScript loadScriptFile(const std::string& path, const std::string& what);

} // namespace frontend
