// The terminal's control strings the program writes, from the description setupterm has read,
// each with its padding as terminfo means it: ncurses' tputs turns a "$<5>" into the delay it
// stands for (pad characters where the terminal needs them at its speed, nothing where it has
// flow control or none is needed), so the markup itself never reaches the screen.
#pragma once

#include <string>

namespace terminal {

struct ControlStrings {
    std::string alternateScreen; // smcup
    std::string mainScreen;      // rmcup
    std::string hideCursor;      // civis
    std::string showCursor;      // cnorm
    std::string clear;           // clear
    std::string cursorAddress;   // cup, unexpanded: cursorTo fills it in
};

// Empty strings for what the description lacks.
ControlStrings readControlStrings();
// The cursor to a column and row (from 0), padded.
std::string cursorTo(const std::string& cursorAddress, int column, int row);

} // namespace terminal
