// What happened in play, frame by frame, for the frontends that tell it or sound it: the game
// itself says nothing of a step, of a step the field's edge stops, of a new field or of a Start
// it drops. Read from the game's state and from the keys the game read, as its own code acts on
// them; the game never knows.
#pragma once

#include <cstdint>
#include <vector>

namespace frontend {

enum class PlayEventKind {
    stepped,     // the robot moved one cell (a diagonal too)
    blocked,     // a step off the field: the game ignores it and the robot stays
    bumped,      // a step into an item: the game shows its description, the robot stays
    kittenFound, // a step into kitten: the ending begins
    newField,    // a field dealt and ready for play
    startLost,   // Start was pressed during the ending's animation, which reads no keys, and the
                 // game now waits for a new press of it
};

struct PlayEvent {
    PlayEventKind kind;
    int robotX; // the robot's cell once it happened, from 0
    int robotY;
    int atX; // the cell the step aimed at (off the field when blocked, the thing's when bumped
    int atY; // or kitten found); the robot's own cell otherwise
    bool operator==(const PlayEvent&) const = default;
};

// Watches the game at every frame hook. A pass of play reads the keys once and acts on them
// before its next hook; the found-kitten animation reads none until the ending picture shows,
// so a Start pressed meanwhile is known only from the player's keys.
class PlayEvents {
  public:
    // Call at every frame hook, with the DS keys the player held (or tapped) since the last
    // call: what happened since then, in order.
    std::vector<PlayEvent> frameDone(std::uint16_t playerKeys);

  private:
    void readKeys(std::vector<PlayEvent>& events, std::uint32_t down);

    bool playing_ = false; // in play at the last hook, on a dealt field
    int robotX_ = 0;       // where the robot was then
    int robotY_ = 0;
    int kittenX_ = 0;
    int kittenY_ = 0;
    std::uint32_t keysNow_ = 0; // the game's last two key reads as they stood then
    std::uint32_t keysBefore_ = 0;
    // Between kitten found and the next field.
    bool ending_ = false;
    bool startDuringAnimation_ = false;
    bool endingRead_ = false; // the ending's wait has read the keys
    bool endingWaitSeen_ = false;
};

} // namespace frontend
