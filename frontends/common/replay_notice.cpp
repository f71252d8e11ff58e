#include "common/replay_notice.h"

#include "common/key_tape.h"

namespace frontend {

std::string Notice::oneLine() const {
    std::string line;
    for (const std::string& part : lines) {
        if (!line.empty())
            line += line.ends_with(":") ? " " : "; ";
        line += part;
    }
    return line;
}

std::string ReplayNotice::progress(std::uint64_t framesCompleted) const {
    std::uint64_t percent = framesCompleted * 100 / length_;
    percent -= percent % std::uint64_t(percentStep_);
    bool fast = fast_ && framesCompleted < length_;
    return (fast ? "Replay, fast: " : "Replay: ") + std::to_string(percent) + " % of " +
           playTime(length_);
}

std::optional<Notice> ReplayNotice::after(std::uint64_t framesCompleted) {
    if (length_ == 0 || handedOver_)
        return std::nullopt;
    if (framesCompleted >= length_) {
        handedOver_ = true;
        return Notice{{"Replay over:", "the keys are yours now"}, noticeTime, true};
    }
    Notice notice{
        {progress(framesCompleted), keysWait_ ? "Keys wait for its end!" : "Your keys at its end"},
        untilReplaced,
        !started_};
    started_ = true;
    // Said anew only when the words change: a step of the progress, a key pressed.
    std::string shown = notice.oneLine();
    if (shown == shown_)
        return std::nullopt;
    shown_ = shown;
    return notice;
}

} // namespace frontend
