/*
 * Picks the keys for each frame, from the replayed script up to its last frame and from the player
 * afterwards, and copies the choice into the recording if one was started. Script and recording
 * are independent options, so a replay can itself be recorded.
 */
#include "common/key_tape.h"

#include "support/version.h"

namespace frontend {

std::string playTime(std::uint64_t frames) {
    // Fractions of a second are dropped, and minutes never roll over into hours: 3725 seconds give
    // "62:05".
    auto seconds = std::uint64_t(double(frames) / host::framesPerSecond);
    std::string text = std::to_string(seconds / 60) + ":";
    text += char('0' + seconds % 60 / 10);
    text += char('0' + seconds % 10);
    return text;
}

support::Result<void> checkTapeOptions(const TapeOptions& options) {
    if (options.fast && !options.replayPath)
        return support::failure("--fast goes with --replay FILE");
    if (options.force && !options.recordPath)
        return support::failure("--force goes with --record FILE");
    return {};
}

KeyTape::KeyTape(const host::ClockTime& clock, std::optional<KeyScript> replay)
    : clock_(clock), replay_(std::move(replay)) {}

void KeyTape::record(const std::string& program) {
    recording_.emplace(program + " " + ZQ_VERSION, clock_);
}

std::uint16_t KeyTape::keys(std::uint64_t frame, std::uint16_t player) {
    // replayFrames() is 0 without a script, so replay_ is dereferenced only when it holds one.
    std::uint16_t given = frame < replayFrames() ? replay_->keysAt(frame) : player;
    if (recording_)
        recording_->setKeys(frame, given);
    return given;
}

void KeyTape::mark(std::uint64_t framesCompleted, const std::string& note) {
    if (recording_)
        recording_->mark(framesCompleted, note);
}

} // namespace frontend
