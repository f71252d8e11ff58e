// The text console behind consoleInitDefault and iprintf: a 32 x 24 grid of map entries on a
// 4-bit text background. It only writes memory, so every machine shares it.
#include "ds_services_state.h"

#include <cstdarg>
#include <cstdio>

#include "ds_services.h"

namespace {

constexpr int mapWidth = 32;        // entries per map row of a 32 x 32 text background
constexpr u16 textPaletteBank = 15; // text pixels use index 15 of bank 15: entry 255
constexpr int maxSequence = 16;     // longest escape sequence the console recognises

// The console's state, kept with the other services' (ds_services_state.h).
u16*& consoleMap = ds::servicesMemory.console.map;
int& cursorRow = ds::servicesMemory.console.cursorRow;
int& cursorColumn = ds::servicesMemory.console.cursorColumn;
unsigned long& clears = ds::servicesMemory.console.clears;
unsigned long& changes = ds::servicesMemory.console.changes;

// An escape sequence is collected until its final byte; one the console does not know is
// shown as the text it is.
char (&sequence)[maxSequence] = ds::servicesMemory.console.sequence;
int& sequenceLength = ds::servicesMemory.console.sequenceLength;

u16 entryFor(unsigned char c) {
    return u16((c & 0x7F) | (textPaletteBank << 12));
}

void writeTiles(u16* tiles) {
    for (int code = 0; code < 128; ++code) {
        for (int row = 0; row < 8; ++row) {
            unsigned bits = ds::consoleFont[code][row];
            // Four pixels to a halfword, the leftmost in the lowest nibble.
            for (int half = 0; half < 2; ++half) {
                u16 word = 0;
                for (int pixel = 0; pixel < 4; ++pixel) {
                    if (bits & (0x80 >> (half * 4 + pixel)))
                        word = u16(word | (textPaletteBank << (pixel * 4)));
                }
                tiles[code * 16 + row * 2 + half] = word;
            }
        }
    }
}

void blankRow(int row) {
    ++changes;
    for (int column = 0; column < mapWidth; ++column)
        consoleMap[row * mapWidth + column] = entryFor(' ');
}

void clearScreen() {
    ++clears;
    for (int row = 0; row < ds::consoleRows; ++row)
        blankRow(row);
    cursorRow = 0;
    cursorColumn = 0;
}

void newLine() {
    cursorColumn = 0;
    if (++cursorRow < ds::consoleRows)
        return;
    DS_SPEND(consoleScroll, 1);
    cursorRow = ds::consoleRows - 1;
    ++changes;
    for (int i = 0; i < (ds::consoleRows - 1) * mapWidth; ++i)
        consoleMap[i] = consoleMap[i + mapWidth];
    blankRow(ds::consoleRows - 1);
}

void putCharacter(unsigned char c) {
    if (cursorColumn >= ds::consoleColumns)
        newLine();
    if (c == '\n') {
        newLine();
        return;
    }
    DS_SPEND(consoleCharacter, 1);
    u16& cell = consoleMap[cursorRow * mapWidth + cursorColumn];
    if (cell != entryFor(c)) {
        cell = entryFor(c);
        ++changes;
    }
    ++cursorColumn;
}

int clampTo(int value, int limit) {
    return value < 0 ? 0 : value >= limit ? limit - 1 : value;
}

// Acts on a complete sequence "\033[" parameters final; false if it is not one we know.
bool runSequence() {
    int parameters[2] = {0, 0};
    int fields = 1;
    bool any = false;
    for (int i = 2; i < sequenceLength - 1; ++i) {
        char c = sequence[i];
        any = true;
        if (c >= '0' && c <= '9') {
            parameters[fields - 1] = parameters[fields - 1] * 10 + (c - '0');
            if (parameters[fields - 1] > 999)
                return false;
        } else if (c == ';' && fields < 2) {
            ++fields;
        } else {
            return false;
        }
    }
    if (!any)
        fields = 0;
    char final = sequence[sequenceLength - 1];
    if (final == 'J' && fields == 1 && parameters[0] == 2) {
        DS_SPEND(consoleClear, 1);
        clearScreen();
        return true;
    }
    if (final == 'H' || final == 'f') {
        cursorRow = clampTo(parameters[0], ds::consoleRows);
        cursorColumn = clampTo(parameters[1], ds::consoleColumns);
        return true;
    }
    return false;
}

void flushSequenceAsText() {
    for (int i = 0; i < sequenceLength; ++i)
        putCharacter(static_cast<unsigned char>(sequence[i]));
    sequenceLength = 0;
}

void feed(unsigned char c) {
    DS_SPEND(consoleByte, 1);
    if (sequenceLength == 0) {
        if (c == '\033')
            sequence[sequenceLength++] = char(c);
        else
            putCharacter(c);
        return;
    }
    sequence[sequenceLength++] = char(c);
    if (sequenceLength == 2) {
        if (c != '[')
            flushSequenceAsText();
        return;
    }
    bool parameter = c >= 0x30 && c <= 0x3F;
    bool final = c >= 0x40 && c <= 0x7E;
    if (final && runSequence())
        sequenceLength = 0;
    else if (!parameter || sequenceLength == maxSequence)
        flushSequenceAsText();
}

} // namespace

void consoleInitDefault(u16* map, u16* charBase, u8 /*bitDepth: 16-colour tiles only*/) {
    DS_SPEND(consoleInit, 1);
    consoleMap = map;
    sequenceLength = 0;
    writeTiles(charBase);
    for (int row = ds::consoleRows; row < 32; ++row)
        blankRow(row);
    clearScreen();
}

void ds::consoleWrite(const char* text, std::size_t length) {
    if (consoleMap == nullptr)
        return;
    for (std::size_t i = 0; i < length; ++i)
        feed(static_cast<unsigned char>(text[i]));
}

ds::ConsoleCursor ds::consoleCursor() {
    return {cursorRow, cursorColumn};
}

char ds::consoleCharacter(int row, int column) {
    if (consoleMap == nullptr)
        return 0;
    return char(consoleMap[row * mapWidth + column] & 0x7F);
}

unsigned long ds::consoleClears() {
    return clears;
}

unsigned long ds::consoleChanges() {
    return changes;
}

int iprintf(const char* format, ...) {
    DS_SPEND(iprintfCall, 1);
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0)
        return length;
    std::size_t written = std::size_t(length) < sizeof text ? std::size_t(length) : sizeof text - 1;
    ds::consoleWrite(text, written);
    return int(written);
}
