// The words the frontends add to the game's own, for players who do not see the screens: the
// greeting that opens every telling, and the changes the game makes without a word (a step the
// field's edge stops, a new field, a Start it drops). The game's screens never show them, and
// the runner's record of the game's texts leaves them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/play_events.h"

namespace frontend {

// The first text a program tells: which of its keys is Start and how to ask for help, in that
// program's names ("Return", "F1"): "Start is Return. F1 lists the keys."
std::string greetingWords(std::string_view startKey, std::string_view helpKey,
                          std::string_view helpDoes = "lists the keys");

// What is told of an event: "Left edge.", "New field. Robot at column 16, row 12.", "Start was
// too early. Press it again now."; nothing for a step, a bump (the game shows its description)
// or kitten found (the game's own words follow).
std::optional<std::string> changeWords(const PlayEvent& event);

// A frontend's own texts of a game, told after the game's of the same frame: the greeting at the
// first frame told (before the title's words, which come later), then the words for what changed
// without one.
class ToldChanges {
  public:
    ToldChanges() = default;
    explicit ToldChanges(std::string greeting) : greeting_(std::move(greeting)) {}
    // Call at every frame hook with the DS keys the player held or tapped since the last call
    // (PlayEvents::frameDone): the texts to tell. `toldNow` false: the frame's texts reach no
    // one (the window's speech off, a fast replay); the greeting then waits for the first frame
    // that is told, so that a player who turns speech on later still hears it, once.
    std::vector<std::string> frameDone(std::uint16_t playerKeys, bool toldNow = true);
    // What happened in the frame last done.
    const std::vector<PlayEvent>& events() const { return events_; }

  private:
    std::optional<std::string> greeting_; // until a frame is told
    PlayEvents playEvents_;
    std::vector<PlayEvent> events_;
};

} // namespace frontend
