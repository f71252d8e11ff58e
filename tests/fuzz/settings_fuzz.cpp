// The window's settings parser with any file: the settings of every line it can use, each
// other line skipped with one clean line of reason; never a crash or a hang. What it takes reads
// back the same once written out, and after a key's change of its own line (H's) differs in that
// setting only, every skipped line still there as written and skipped for the same reason.
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/settings.h"
#include "fuzz_check.h"
#include "support/message_text.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines{""};
    for (char c : text)
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    return lines;
}

std::vector<std::string> reasons(const desktop::LoadedSettings& loaded) {
    std::vector<std::string> all;
    for (const desktop::SkippedLine& line : loaded.skipped)
        all.push_back(line.reason);
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    desktop::LoadedSettings loaded = desktop::parseSettings(text, "settings.ini");
    FUZZ_CHECK(loaded.found, "a file read as missing");
    FUZZ_CHECK(loaded.error.empty(), "a text refused whole: %s", loaded.error.c_str());
    const std::vector<std::string> lines = linesOf(text);
    int previous = 0;
    for (const desktop::SkippedLine& line : loaded.skipped) {
        FUZZ_CHECK(line.number > previous && line.number <= int(lines.size()),
                   "line %d skipped out of order or past the end", line.number);
        previous = line.number;
    }
    for (const std::string& problem : desktop::settingsProblems(loaded))
        FUZZ_CHECK(support::oneLine(problem) == problem, "a problem is not one clean line: %s",
                   problem.c_str());

    std::string written = desktop::settingsText(loaded.settings);
    desktop::LoadedSettings again = desktop::parseSettings(written, "settings.ini");
    FUZZ_CHECK(again.skipped.empty(), "what was written has a line skipped: %s",
               again.skipped.empty() ? "" : again.skipped[0].reason.c_str());
    FUZZ_CHECK(again.settings == loaded.settings, "what was written reads back otherwise");

    std::vector<int> kept;
    for (const desktop::SkippedLine& line : loaded.skipped)
        kept.push_back(line.number);
    for (bool hint : {false, true}) {
        std::string changedText =
            desktop::withSetting(text, "window", "hint", hint ? "shown" : "hidden", kept);
        desktop::LoadedSettings changed = desktop::parseSettings(changedText, "settings.ini");
        desktop::Settings expected = loaded.settings;
        expected.hint = hint;
        FUZZ_CHECK(changed.settings == expected, "changing the hint changed more");
        FUZZ_CHECK(reasons(changed) == reasons(loaded),
                   "changing the hint changed what is skipped");
        const std::vector<std::string> after = linesOf(changedText);
        for (std::size_t index = 0; index < loaded.skipped.size(); ++index) {
            int number = changed.skipped[index].number;
            const std::string& line = lines[std::size_t(loaded.skipped[index].number) - 1];
            FUZZ_CHECK(after[std::size_t(number) - 1] == line,
                       "skipped line %d not kept as written", loaded.skipped[index].number);
        }
    }
    return 0;
}
