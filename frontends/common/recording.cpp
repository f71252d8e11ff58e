#include "common/recording.h"

#include <algorithm>

#include "support/message_text.h"

namespace frontend {

namespace {

// A run is written in counts of at most this many frames (some 4.6 hours). An open line whose
// count is being rewritten in place can be left by a write cut short with the new count's
// first digits before the old one's last: with counts no longer than this, what is left is
// still a count a script takes.
constexpr std::uint64_t longestWrittenRun = 1'000'000;
static_assert(longestWrittenRun <= maxScriptCount);

std::string twoDigits(int value) {
    return {char('0' + value / 10 % 10), char('0' + value % 10)};
}

std::string runLine(std::uint16_t keys, std::uint64_t frames) {
    std::string count = std::to_string(frames);
    return keys == 0 ? "wait " + count + "\n" : "hold " + keyNames(keys) + " " + count + "\n";
}

std::string runLines(std::uint16_t keys, std::uint64_t frames) {
    std::string lines;
    for (; frames > longestWrittenRun; frames -= longestWrittenRun)
        lines += runLine(keys, longestWrittenRun);
    return frames > 0 ? lines + runLine(keys, frames) : lines;
}

} // namespace

Recording::Recording(std::string program, const host::ClockTime& clock)
    : settled_("# " + recordedBy(program) + "\nclock " + twoDigits(clock.hours) + ":" +
               twoDigits(clock.minutes) + ":" + twoDigits(clock.seconds) + "\n") {}

void Recording::settle(std::uint64_t frames) {
    settled_ += runLines(openKeys_, frames);
    settledFrames_ += frames;
}

void Recording::setKeys(std::uint64_t frame, std::uint16_t keys) {
    if (frame < recorded_)
        return; // already given: the keys stay the same for the whole frame
    if (keys != openKeys_) {
        settle(frame - settledFrames_); // the frames passed over kept the keys before them
        openKeys_ = keys;
    }
    recorded_ = frame + 1;
    // A run that fills its counts settles them, so that the open lines stay short.
    if (recorded_ - settledFrames_ > longestWrittenRun)
        settle(longestWrittenRun);
}

void Recording::mark(std::uint64_t frames, const std::string& note) {
    if (frames > settledFrames_)
        settle(frames - settledFrames_);
    settled_ += "# " + support::oneLine(note) + "\n";
    recorded_ = std::max(recorded_, settledFrames_);
}

std::string Recording::openLines(std::uint64_t frames) const {
    // Past the last frame given the keys stay as they were.
    return frames > settledFrames_ ? runLines(openKeys_, frames - settledFrames_) : "";
}

std::string recordedBy(const std::string& program) {
    return "recorded by " + program;
}

} // namespace frontend
