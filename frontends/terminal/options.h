// The terminal program's command line.
#pragma once

#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/key_tape.h"
#include "common/where_settings.h"

namespace terminal {

// The block characters pictures are drawn in: as the locale and the terminal allow, or one.
enum class BlocksChoice { automatic, halves, quadrants, sextants };

// --clock, --record, --replay and their company, and the terminal's own.
struct TermOptions : frontend::TapeOptions {
    bool repeat = true;
    bool screenReader = false;  // plain lines of text, no cursor addressing
    frontend::WhereFlags where; // how w lists the things
    BlocksChoice blocks = BlocksChoice::automatic;
};

using ParsedOptions = frontend::ParsedCommandLine<TermOptions>;

ParsedOptions parseTermOptions(const std::vector<std::string>& arguments);
// --help: every flag, from the table the command line is parsed by.
const std::string& termUsage();
// The keys, as --help lists them, a clause a line, less the notes that a key works with
// --screen-reader: what a screen reader hears at the start and on ? or h.
std::vector<std::string> termKeyHelpLines();

} // namespace terminal
