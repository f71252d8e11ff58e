#include "common/flag_table.h"

namespace frontend {

namespace {

// The usage fits an 80-column terminal; each flag's help starts in one column.
constexpr std::size_t usageWidth = 80;
constexpr std::size_t helpColumn = 20;

const FlagHelp answerFlags[] = {
    {"--help", "", "print this text, then exit"},
    {"--version", "", "print the program's name and version, then exit"},
};

std::string flagWithArgument(const FlagHelp& flag) {
    std::string text(flag.name);
    if (!flag.argument.empty())
        text += " " + std::string(flag.argument);
    return text;
}

// "  --flag ARG  help", the help wrapped at word boundaries under its first column.
std::string usageRow(const FlagHelp& flag) {
    std::string row = "  " + flagWithArgument(flag);
    // At least two blanks separate flag and help. "--clock HH:MM:SS" makes a row of 2 + 16 = 18,
    // and 18 + 2 just fits the 20; one character more moves the help to a line of its own.
    if (row.size() + 2 > helpColumn)
        row += "\n" + std::string(helpColumn, ' ');
    else
        row.resize(helpColumn, ' ');
    // Without a newline rfind gives npos, and npos + 1 wraps to 0, the start of the row.
    std::size_t lineStart = row.rfind('\n') + 1;
    std::string_view words = flag.help;
    bool first = true;
    while (!words.empty()) {
        std::size_t end = words.find(' ');
        std::string_view word = words.substr(0, end);
        words = end == std::string_view::npos ? std::string_view{} : words.substr(end + 1);
        // The 1 is the blank before the word: a line of 75 characters takes a word of 4 (75 + 1 +
        // 4 = 80) but wraps one of 5.
        if (!first && row.size() - lineStart + 1 + word.size() > usageWidth) {
            row += "\n" + std::string(helpColumn, ' ');
            // The indent counts towards the width, so the line starts before the blanks just
            // added.
            lineStart = row.size() - helpColumn;
        } else if (!first) {
            row += ' ';
        }
        row += word;
        first = false;
    }
    return row + "\n";
}

} // namespace

std::string usageText(std::string_view program, std::string_view purpose,
                      const std::vector<FlagHelp>& flags, std::string_view epilogue) {
    std::string text =
        "usage: " + std::string(program) + " [options]\n" + std::string(purpose) + "\n";
    for (const FlagHelp& flag : flags)
        text += usageRow(flag);
    for (const FlagHelp& flag : answerFlags)
        text += usageRow(flag);
    return text + std::string(epilogue);
}

std::string synopsisText(std::string_view program, const std::vector<FlagHelp>& flags) {
    std::string text = "usage: " + std::string(program);
    for (const FlagHelp& flag : flags)
        text += " [" + flagWithArgument(flag) + "]";
    for (const FlagHelp& flag : answerFlags)
        text += " [" + flagWithArgument(flag) + "]";
    return text + "\n";
}

support::Failure unknownFlag(const CommandLine& line) {
    return support::failure("unknown option " + support::quotedArgument(line.written()) +
                            " (see --help)");
}

} // namespace frontend
