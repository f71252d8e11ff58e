#include "common/telling.h"

#include <utility>

namespace frontend {

ToldFrame Telling::frameDone() {
    ToldFrame told;
    told.cutOff = std::exchange(pressed_, false);
    if (runs_.runs() != runsSeen_) {
        runsSeen_ = runs_.runs();
        // Other keys: whatever comes of them is news, told whole.
        if (!runs_.sameKeysAgain())
            lastTold_.reset();
        againTold_ = false;
    }
    for (std::string& text : words_.frameDone())
        tell(std::move(text), told.texts);
    for (std::string& text : added_)
        tell(std::move(text), told.texts);
    added_.clear();
    return told;
}

void Telling::tell(std::string text, std::vector<std::string>& told) {
    if (text == lastTold_) {
        if (!againTold_)
            told.emplace_back(againWords);
        againTold_ = true;
        return;
    }
    lastTold_ = text;
    againTold_ = false;
    told.push_back(std::move(text));
}

void Telling::add(std::string text) {
    added_.push_back(std::move(text));
}

Utterance Telling::reply(std::string text) {
    lastTold_ = text;
    againTold_ = false;
    return {std::move(text), true};
}

void Telling::keysRead(std::uint16_t held, std::uint16_t seen, std::uint64_t frame) {
    pressed_ = pressed_ || (held & ~held_) != 0;
    held_ = held;
    runs_.read(seen, frame);
}

} // namespace frontend
