#include "terminal/control_strings.h"

// ncurses' terminfo layer; its header defines a macro for every capability name.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace terminal {

namespace {

std::string* paddedInto = nullptr;

int collect(int byte) {
    paddedInto->push_back(char(byte));
    return byte;
}

// What tputs would write for `raw`, kept in a string: the program writes its own output.
std::string padded(const char* raw, int linesAffected = 1) {
    std::string out;
    if (raw == nullptr || raw == reinterpret_cast<const char*>(-1))
        return out;
    paddedInto = &out;
    tputs(raw, linesAffected, collect);
    paddedInto = nullptr;
    return out;
}

std::string capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1))
        return {};
    return value;
}

} // namespace

ControlStrings readControlStrings() {
    int rows = tigetnum("lines");
    ControlStrings strings;
    strings.alternateScreen = padded(tigetstr("smcup"));
    strings.mainScreen = padded(tigetstr("rmcup"));
    strings.hideCursor = padded(tigetstr("civis"));
    strings.showCursor = padded(tigetstr("cnorm"));
    // A clear's padding may be given per line it affects.
    strings.clear = padded(tigetstr("clear"), rows > 0 ? rows : 24);
    strings.cursorAddress = capability("cup");
    return strings;
}

std::string cursorTo(const std::string& cursorAddress, int column, int row) {
    if (cursorAddress.empty())
        return {};
    return padded(tiparm(cursorAddress.c_str(), row, column));
}

} // namespace terminal
