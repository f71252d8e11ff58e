/*
 * Sets up the game's field for a clock time and finds the fewest taps that bump the robot into a
 * chosen cell. The walk is planned on the game's own globals, so a field must have been scattered
 * before walkInto is called. A breadth-first search spreads from the robot over empty cells, and
 * the taps are then gathered backwards from the target.
 */
#include "field_walk.h"

#include <array>
#include <cstdlib>
#include <queue>

#include "robot/robot.h"

namespace test {

void scatterFirstField(int hours, int minutes, int seconds) {
    srand(unsigned(hours * 65536 + minutes * 256 + seconds));
    objectsInit();
}

std::string walkInto(Cell target) {
    struct Step {
        int dx, dy;
        const char* key;
    };
    const std::array<Step, 4> steps{
        {{0, -1, "up"}, {0, 1, "down"}, {-1, 0, "left"}, {1, 0, "right"}}};
    // How each cell was reached: -2 not yet, -1 the robot's start, otherwise the index in `steps`
    // of the move into it.
    int from[FIELD_WIDTH][FIELD_HEIGHT];
    for (auto& column : from)
        for (auto& cell : column)
            cell = -2;
    std::queue<Cell> open;
    open.push({robot.x, robot.y});
    from[robot.x][robot.y] = -1;
    while (!open.empty()) {
        Cell here = open.front();
        open.pop();
        for (int s = 0; s < 4; ++s) {
            Cell next{here.x + steps[s].dx, here.y + steps[s].dy};
            if (next.x < 0 || next.x >= FIELD_WIDTH || next.y < 0 || next.y >= FIELD_HEIGHT)
                continue;
            // Tested before the check for an empty cell, because the target usually holds an
            // object.
            if (next.x == target.x && next.y == target.y) {
                std::string keys = steps[s].key;
                for (Cell back = here; from[back.x][back.y] >= 0;) {
                    const Step& taken = steps[from[back.x][back.y]];
                    keys = std::string(taken.key) + " " + keys;
                    back = {back.x - taken.dx, back.y - taken.dy};
                }
                return keys;
            }
            if (from[next.x][next.y] != -2 || screen[next.x][next.y] != CELL_EMPTY)
                continue;
            from[next.x][next.y] = s;
            open.push(next);
        }
    }
    return {};
}

} // namespace test
