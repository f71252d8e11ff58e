#include "common/play_events.h"

#include "common/ds_keys.h"
#include "ds_services.h"
#include "ds_services_state.h"
#include "robot/robot.h"

namespace frontend {

namespace {

// The sub engine shows the console in mode 0, the ending picture as a bitmap.
bool lowerScreenShowsPicture() {
    return (std::uint32_t(SUB_DISPLAY_CR) & 7) != 0;
}

bool onField(int x, int y) {
    return x >= 0 && x < FIELD_WIDTH && y >= 0 && y < FIELD_HEIGHT;
}

bool standsOnGrid(const object& thing, int code) {
    return thing.character >= FIRST_GLYPH && onField(thing.x, thing.y) &&
           screen[thing.x][thing.y] == code;
}

// Every thing placed, its glyph drawn: the deal, which takes the DS's time, is over.
bool fieldDealt() {
    if (!onField(robot.x, robot.y) || screen[robot.x][robot.y] != CELL_ROBOT ||
        !standsOnGrid(kitten, CELL_KITTEN))
        return false;
    for (int k = 0; k < NUM_BOGUS; ++k)
        if (!standsOnGrid(bogus[k], CELL_ITEM(k)))
            return false;
    return true;
}

bool inPlay() {
    return robot.character == ROBOT_GLYPH && !kittenFound && !lowerScreenShowsPicture() &&
           fieldDealt();
}

} // namespace

std::vector<PlayEvent> PlayEvents::frameDone(std::uint16_t playerKeys) {
    std::vector<PlayEvent> events;
    const ds::ServicesMemory& memory = ds::servicesMemory;
    bool keysRead = memory.keysNow != keysNow_ || memory.keysBefore != keysBefore_;
    bool playing = inPlay();
    if (playing && !playing_) {
        events.push_back({PlayEventKind::newField, robot.x, robot.y, robot.x, robot.y});
        ending_ = false;
    } else if (playing) {
        bool moved = robot.x != robotX_ || robot.y != robotY_;
        if (moved)
            events.push_back({PlayEventKind::stepped, robot.x, robot.y, robot.x, robot.y});
        else if (keysRead)
            readKeys(events, memory.keysNow & ~memory.keysBefore);
    } else if (playing_ && kittenFound) {
        events.push_back({PlayEventKind::kittenFound, robotX_, robotY_, kittenX_, kittenY_});
        ending_ = true;
        startDuringAnimation_ = false;
        endingRead_ = false;
        endingWaitSeen_ = false;
    } else if (ending_ && keysRead) {
        endingRead_ = true;
    }
    if (ending_ && !endingWaitSeen_) {
        // The ending's wait has read the keys and is still waiting: whatever Start came
        // before was not taken.
        if (endingRead_ && lowerScreenShowsPicture()) {
            endingWaitSeen_ = true;
            if (startDuringAnimation_ || (memory.keysNow & keyStart))
                events.push_back({PlayEventKind::startLost, robotX_, robotY_, robotX_, robotY_});
        } else if (!endingRead_) {
            startDuringAnimation_ = startDuringAnimation_ || (playerKeys & keyStart);
        }
    }
    playing_ = playing;
    if (playing) {
        robotX_ = robot.x;
        robotY_ = robot.y;
        kittenX_ = kitten.x;
        kittenY_ = kitten.y;
    }
    keysNow_ = memory.keysNow;
    keysBefore_ = memory.keysBefore;
    return events;
}

// The pass read `down` as newly pressed and the robot did not move: as the game tests the
// keys, each direction on its own, so that opposite ones cancel out.
void PlayEvents::readKeys(std::vector<PlayEvent>& events, std::uint32_t down) {
    if (!(down & directionKeys))
        return;
    int x = robot.x + ((down & keyRight) ? 1 : 0) - ((down & keyLeft) ? 1 : 0);
    int y = robot.y + ((down & keyDown) ? 1 : 0) - ((down & keyUp) ? 1 : 0);
    if (!onField(x, y))
        events.push_back({PlayEventKind::blocked, robot.x, robot.y, x, y});
    else if (screen[x][y] >= CELL_ITEM(0))
        events.push_back({PlayEventKind::bumped, robot.x, robot.y, x, y});
}

} // namespace frontend
