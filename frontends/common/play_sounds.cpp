#include "common/play_sounds.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "robot/robot.h"

namespace frontend {

namespace {

struct Cell {
    int x;
    int y;
};

// The thing not yet bumped into that lies nearest (a diagonal step counts one; ties by row,
// then column), as where-am-I lists it first.
std::optional<Cell> nearestUntouched(int robotX, int robotY,
                                     const std::vector<std::pair<int, int>>& touched) {
    std::vector<Cell> things{{kitten.x, kitten.y}};
    for (int k = 0; k < NUM_BOGUS; ++k)
        things.push_back({bogus[k].x, bogus[k].y});
    std::optional<Cell> nearest;
    int nearestDistance = 0;
    for (const Cell& thing : things) {
        if (std::find(touched.begin(), touched.end(), std::pair{thing.x, thing.y}) != touched.end())
            continue;
        int distance = std::max(std::abs(thing.x - robotX), std::abs(thing.y - robotY));
        bool nearer = !nearest || distance < nearestDistance ||
                      (distance == nearestDistance &&
                       (thing.y != nearest->y ? thing.y < nearest->y : thing.x < nearest->x));
        if (nearer) {
            nearest = thing;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace

void PlaySounds::played(const std::vector<PlayEvent>& events, std::uint64_t frames) {
    for (const PlayEvent& event : events) {
        switch (event.kind) {
        case PlayEventKind::stepped:
            mixer_.start(CueVoice::step, cueSamples(Cue::step, event.robotX), frames);
            sonar(event, frames);
            break;
        case PlayEventKind::blocked:
            mixer_.start(CueVoice::step, cueSamples(Cue::blocked, event.robotX), frames);
            break;
        case PlayEventKind::bumped:
            watch_.touched.emplace_back(event.atX, event.atY);
            mixer_.start(CueVoice::step, cueSamples(Cue::bump, event.atX), frames);
            sonar(event, frames);
            break;
        case PlayEventKind::kittenFound:
            mixer_.start(CueVoice::event, cueSamples(Cue::kittenFound), frames);
            break;
        case PlayEventKind::newField:
            watch_.touched.clear();
            mixer_.start(CueVoice::event, cueSamples(Cue::newField), frames);
            sonar(event, frames);
            break;
        case PlayEventKind::startLost:
            break; // told in words; the ending's picture still waits for Start
        }
    }
}

void PlaySounds::resume() {
    watch_ = {};
    watch_.events.frameDone(0);
}

void PlaySounds::sonar(const PlayEvent& event, std::uint64_t frames) {
    std::optional<Cell> target = nearestUntouched(event.robotX, event.robotY, watch_.touched);
    if (!target)
        return;
    int delay = event.kind == PlayEventKind::newField ? 400 : sonarDelayMs;
    mixer_.start(CueVoice::sonar, sonarSamples(target->x - event.robotX, target->y - event.robotY),
                 frames, delay);
}

} // namespace frontend
