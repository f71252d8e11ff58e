// showMessage with any text: the panel and its break list never overrun, and the panel keeps
// its form: rows 0-3 hold the text (spaces may become line breaks, at most four), a tail of
// spaces, and row 4 stays zero.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "robot/robot.h"

namespace {

constexpr int panelCharacters = 256;

void checkPanel(const char* message) {
    const unsigned char* panel = &screenMessage[0][0];
    int offered = int(strnlen(message, panelCharacters));
    // The text kept: the message as it is, or with a space turned into a line break.
    int breaks = 0;
    int kept = 0;
    for (; kept < offered; ++kept) {
        unsigned char original = static_cast<unsigned char>(message[kept]);
        if (panel[kept] == '\n' && original == ' ')
            ++breaks;
        else if (panel[kept] != original)
            break;
    }
    FUZZ_CHECK(kept == offered || (kept > 0 && message[kept - 1] == ' '),
               "the text is cut inside a word, at %d of %d", kept, offered);
    for (int p = kept; p < panelCharacters; ++p)
        FUZZ_CHECK(panel[p] == ' ', "panel byte %d is %d, past the text kept (%d of %d)", p,
                   panel[p], kept, offered);
    FUZZ_CHECK(breaks <= 4, "%d line breaks, at most 4", breaks);
    for (int column = 0; column < 64; ++column)
        FUZZ_CHECK(screenMessage[4][column] == 0, "row 4 column %d is %d", column,
                   screenMessage[4][column]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that any read past the text's end is caught.
    std::vector<char> message(data, data + size);
    message.push_back('\0');
    showMessage(message.data());
    checkPanel(message.data());
    return 0;
}
