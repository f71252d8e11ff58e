/*
 * Plans a shortest walk over the game's global field and spells it as key taps. The search reads
 * the globals robot and screen, so the field must be set up first. The walk it returns points into
 * the caller's step table, which must outlive it.
 */
#include "field_walk.h"

#include <cstdlib>
#include <queue>

#include "robot/robot.h"

namespace test {

void scatterFirstField(int hours, int minutes, int seconds) {
    // Each clock part has its own byte: 12:34:56 seeds 0x0C2238. A rand call before objectsInit
    // would shift the scatter.
    srand(unsigned(hours * 65536 + minutes * 256 + seconds));
    objectsInit();
}

std::vector<const Step*> walkInto(Cell target, std::span<const Step> steps) {
    const Step* stepInto[FIELD_WIDTH][FIELD_HEIGHT] = {};
    auto walkTo = [&](Cell end) {
        std::vector<const Step*> walk;
        // Goes back from the target by undoing each step, so a target on the robot's own cell
        // gives an empty walk.
        for (Cell at = end; at.x != robot.x || at.y != robot.y;) {
            const Step* taken = stepInto[at.x][at.y];
            walk.insert(walk.begin(), taken);
            at = {at.x - taken->dx, at.y - taken->dy};
        }
        return walk;
    };
    std::queue<Cell> open;
    open.push({robot.x, robot.y});
    while (!open.empty()) {
        Cell here = open.front();
        open.pop();
        for (const Step& step : steps) {
            Cell next{here.x + step.dx, here.y + step.dy};
            if (next.x < 0 || next.x >= FIELD_WIDTH || next.y < 0 || next.y >= FIELD_HEIGHT)
                continue;
            if (stepInto[next.x][next.y] != nullptr)
                continue;
            bool arrived = next.x == target.x && next.y == target.y;
            // Only the target may be occupied.
            if (!arrived && screen[next.x][next.y] != CELL_EMPTY)
                continue;
            // Marked when queued, so the first and shortest way in stays.
            stepInto[next.x][next.y] = &step;
            if (arrived)
                return walkTo(next);
            open.push(next);
        }
    }
    return {};
}

std::string walkKeys(const std::vector<const Step*>& walk) {
    std::string keys;
    for (std::size_t i = 0; i < walk.size();) {
        std::size_t run = 1;
        // Compares pointers, so equal steps must come from one table.
        while (i + run < walk.size() && walk[i + run] == walk[i])
            ++run;
        keys += (keys.empty() ? "" : " ") + std::string(walk[i]->keys);
        if (run > 1)
            keys += "*" + std::to_string(run);
        i += run;
    }
    return keys;
}

} // namespace test
