#include "terminal/options.h"

#include "common/flag_table.h"
#include "common/shared_flags.h"

namespace terminal {

namespace {

using support::Result;

// The keys, as --help ends with them; a clause a line for a screen reader (termKeyHelpLines).
const char* const keyHelp =
    "Keys: arrows move; Home, Page Up, End, Page Down (keypad 7, 9, 1, 3) step\n"
    "up-left, up-right, down-left, down-right; Enter or Space is Start, X = A,\n"
    "Z = B, A = L, S = R, Backspace = Select; w says where the robot is;\n"
    "f writes the field as numbered rows (with --screen-reader); r reviews the\n"
    "field: the arrows move over it cell by cell, telling what is there, and the\n"
    "robot stays; r or Esc ends the review.\n"
    "? or h says these keys again (with --screen-reader);\n"
    "Ctrl-Z suspends; q, Esc or Ctrl-C quits.\n";

const frontend::FlagTable<TermOptions>& termFlags() {
    static const frontend::FlagTable<TermOptions> table(
        "zovrantequimbles-term", "Plays the game in this terminal, in character cells.",
        {{frontend::clockFlag<TermOptions>(&TermOptions::clock)},
         {{{"--no-repeat", "", "one step per press where the terminal reports releases"},
           "",
           [](TermOptions& options, const std::string&) {
               options.repeat = false;
               return Result<void>{};
           }},
          {{"--screen-reader", "",
            "for screen readers and braille displays: each text the game shows as a line of "
            "plain text, no cursor addressing; w says where the robot is and what is near, f "
            "writes the field as numbered rows, r reviews it cell by cell"},
           "",
           [](TermOptions& options, const std::string&) {
               options.screenReader = true;
               return Result<void>{};
           }},
          {{"--blocks", "SET",
            "the characters pictures are drawn in: sextants (2x3 a cell), quadrants (2x2), "
            "halves (half blocks) or auto (default: sextants where the terminal is known to "
            "draw them, else quadrants)"},
           "sextants, quadrants, halves or auto",
           [](TermOptions& options, const std::string& value) -> Result<void> {
               const std::pair<const char*, BlocksChoice> names[] = {
                   {"auto", BlocksChoice::automatic},
                   {"halves", BlocksChoice::halves},
                   {"quadrants", BlocksChoice::quadrants},
                   {"sextants", BlocksChoice::sextants}};
               for (auto [name, choice] : names)
                   if (value == name) {
                       options.blocks = choice;
                       return {};
                   }
               return support::failure("bad --blocks " + support::quotedArgument(value) +
                                       ": expected sextants, quadrants, halves or auto");
           }}},
         frontend::whereFlags<TermOptions>(
             [](TermOptions& options) -> frontend::WhereFlags& { return options.where; }),
         frontend::tapeFlags<TermOptions>()},
        keyHelp);
    return table;
}

} // namespace

std::vector<std::string> termKeyHelpLines() {
    std::vector<std::string> lines(1);
    for (const char* c = keyHelp; *c != '\0'; ++c) {
        char now = *c == '\n' ? ' ' : *c;
        bool ends = (now == ';' || now == '.') && (c[1] == ' ' || c[1] == '\n' || c[1] == '\0');
        if (now != ';')
            lines.back() += now;
        if (ends) {
            lines.emplace_back();
            c += c[1] != '\0';
        }
    }
    if (lines.back().empty())
        lines.pop_back();
    // Told only with --screen-reader, which a key's note need not name then.
    const std::string inThatMode = " (with --screen-reader)";
    for (std::string& line : lines)
        if (std::size_t at = line.find(inThatMode); at != std::string::npos)
            line.erase(at, inThatMode.size());
    return lines;
}

const std::string& termUsage() {
    static const std::string usage = termFlags().usage();
    return usage;
}

ParsedOptions parseTermOptions(const std::vector<std::string>& arguments) {
    return termFlags().parseCommandLine<TermOptions>(arguments,
                                                     frontend::checkedTapeOptions<TermOptions>);
}

} // namespace terminal
