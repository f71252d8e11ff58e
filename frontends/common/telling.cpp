#include "common/telling.h"

#include <utility>

namespace frontend {

ToldFrame Telling::frameDone() {
    ToldFrame told;
    told.texts = words_.frameDone();
    for (std::string& text : added_)
        told.texts.push_back(std::move(text));
    added_.clear();
    return told;
}

void Telling::add(std::string text) {
    added_.push_back(std::move(text));
}

Utterance Telling::reply(std::string text) {
    return {std::move(text), true};
}

void Telling::keysRead(std::uint16_t, std::uint64_t) {}

} // namespace frontend
