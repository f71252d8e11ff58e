#include "common/told_changes.h"

#include "robot/world_facts.h"

namespace frontend {

namespace {

// "Left edge.", "Top edge.", "Bottom right corner.": which way the field ends.
std::string edgeWords(int aimedX, int aimedY) {
    std::string across = aimedX < 0 ? "left" : aimedX >= FIELD_WIDTH ? "right" : "";
    std::string along = aimedY < 0 ? "top" : aimedY >= FIELD_HEIGHT ? "bottom" : "";
    std::string words;
    if (!along.empty() && !across.empty())
        words = along + " " + across + " corner.";
    else
        words = along + across + " edge.";
    words[0] = char(words[0] - 'a' + 'A');
    return words;
}

} // namespace

std::string greetingWords(std::string_view startKey, std::string_view helpKey,
                          std::string_view helpDoes) {
    return "Start is " + std::string(startKey) + ". " + std::string(helpKey) + " " +
           std::string(helpDoes) + ".";
}

std::optional<std::string> changeWords(const PlayEvent& event) {
    switch (event.kind) {
    case PlayEventKind::blocked:
        return edgeWords(event.atX, event.atY);
    case PlayEventKind::newField:
        return "New field. Robot at column " + std::to_string(event.robotX + 1) + ", row " +
               std::to_string(event.robotY + 1) + ".";
    case PlayEventKind::startLost:
        return "Start was too early. Press it again now.";
    case PlayEventKind::stepped:
    case PlayEventKind::bumped:
    case PlayEventKind::kittenFound:
        break;
    }
    return std::nullopt;
}

std::vector<std::string> ToldChanges::frameDone(std::uint16_t playerKeys, bool toldNow) {
    std::vector<std::string> texts;
    if (greeting_ && toldNow) {
        texts.push_back(std::move(*greeting_));
        greeting_.reset();
    }
    events_ = playEvents_.frameDone(playerKeys);
    for (const PlayEvent& event : events_)
        if (std::optional<std::string> words = changeWords(event))
            texts.push_back(std::move(*words));
    return texts;
}

} // namespace frontend
