// Walks on the field for tests that play the game: the shortest way from the robot through
// empty cells into a target, as key-script taps. The soak plans its walks to the kitten with
// it live; the runner's tests scatter the field the runner will scatter for a clock.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

namespace test {

struct Cell {
    int x, y;
};

struct Step {
    int dx, dy;
    const char* keys;
};

// The four directions, in the order a walk tries them.
inline constexpr std::array<Step, 4> straightSteps{
    {{0, -1, "up"}, {0, 1, "down"}, {-1, 0, "left"}, {1, 0, "right"}}};
// With the diagonals too: both keys of a diagonal are read in the same pass, so it is one step.
inline constexpr std::array<Step, 8> anySteps{{{0, -1, "up"},
                                               {0, 1, "down"},
                                               {-1, 0, "left"},
                                               {1, 0, "right"},
                                               {-1, -1, "up+left"},
                                               {1, -1, "up+right"},
                                               {-1, 1, "down+left"},
                                               {1, 1, "down+right"}}};

// Scatters the first field for the clock into the game's globals: the runner's first game is
// the generator's first use after seeding.
void scatterFirstField(int hours, int minutes, int seconds);

// The steps of a shortest walk from the robot through empty cells into the target (the last
// step bumps it), trying the steps in their order; empty when there is none.
std::vector<const Step*> walkInto(Cell target, std::span<const Step> steps = straightSteps);

// The walk as taps, a run of one step as one repeated tap: "up*3 right".
std::string walkKeys(const std::vector<const Step*>& walk);

} // namespace test
