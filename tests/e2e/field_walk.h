// Plans walks on the field the runner will scatter for a clock, by scattering the same field
// here: the runner's first game is the generator's first use after seeding.
#pragma once

#include <string>

namespace test {

struct Cell {
    int x, y;
};

// Scatters the first field for the clock into the game's globals.
void scatterFirstField(int hours, int minutes, int seconds);
// Taps that walk the robot around every object to a cell next to the target and then into
// it (a bump); empty if no path.
std::string walkInto(Cell target);

} // namespace test
