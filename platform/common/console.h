// The text console behind consoleInitDefault and iprintf: a 32 x 24 grid of map entries on a
// 4-bit text background. It only writes memory, so every machine shares it.
#pragma once

#include <cstddef>

namespace ds {

inline constexpr int consoleColumns = 32;
inline constexpr int consoleRows = 24;

struct ConsoleCursor {
    int row;
    int column; // 32 while a wrap is pending
};

void consoleWrite(const char* text, std::size_t length);
ConsoleCursor consoleCursor();
// What the console holds, for those who read it back as text: the character of a cell (0
// before the console is set up); how many times it was cleared since power-on, so that a text
// written again after a clear counts as new; and how many times a cell changed, so that a
// reader can tell at once that nothing did.
char consoleCharacter(int row, int column);
unsigned long consoleClears();
unsigned long consoleChanges();

} // namespace ds
