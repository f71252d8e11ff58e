/*
 * Checks how showMessage lays a string out in screenMessage, whose first four rows of 64
 * characters are read back as one run of 256. Each test calls showMessage and then inspects that
 * shared panel through panelText or newlines. The panel is never reset between calls, so every
 * case also depends on showMessage overwriting what the last one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robot/robot.h"

namespace {

std::string panelText() {
    // The explicit length keeps zero bytes in the string and stops just before row 4, since 4 * 64
    // = 256.
    return std::string((const char*)&screenMessage[0][0], 256);
}

// Words of the given lengths, single spaces between them.
std::string words(const std::vector<int>& lengths) {
    std::string text;
    char letter = 'a';
    for (int length : lengths) {
        if (!text.empty())
            text += ' ';
        text += std::string(length, letter);
        // Neighbouring words get different letters, so a word moved by even one place shows up as
        // a mismatch.
        letter = letter == 'z' ? 'a' : char(letter + 1);
    }
    return text;
}

// Where the panel text holds newlines.
std::vector<int> newlines() {
    std::vector<int> at;
    std::string text = panelText();
    for (int i = 0; i < 256; ++i)
        if (text[i] == '\n')
            at.push_back(i);
    return at;
}

// Row 4 begins right after the 256 bytes of text, so a write past the end would show here first.
void expectRowFourZero() {
    for (int column = 0; column < 64; ++column)
        EXPECT_EQ(screenMessage[4][column], 0);
}

TEST(MessagePanel, WrapsAtWordsAsTheConsoleNeeds) {
    struct Case {
        const char* name;
        std::string message;
        std::vector<int> newlines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one space", " ", {}},
        {"31 characters stay on one line", std::string(15, 'a') + " " + std::string(15, 'b'), {}},
        {"the 66-character example breaks at 28 and 57",
         words({2, 2, 1, 5, 4, 3, 4, 1, 5, 2, 3, 4, 3, 1, 4, 2, 4}),
         {29, 58}},
        {"a 35-character first word records -1 and then 34", words({35, 3, 4, 5}), {35}},
        {"a 32-character word stands on its own line", words({3, 32, 4}), {3, 36}},
    };
    for (const Case& c : cases) {
        showMessage(c.message.c_str());
        EXPECT_EQ(newlines(), c.newlines) << c.name;
        std::string text = panelText();
        for (std::size_t i = 0; i < 256; ++i) {
            // Past the end of the message the panel must hold spaces. Newlines are skipped below
            // because their places were already compared.
            char expected = i < c.message.size() ? c.message[i] : ' ';
            if (text[i] != '\n') {
                EXPECT_EQ(text[i], expected) << c.name << " at " << i;
            }
        }
        expectRowFourZero();
    }
}

TEST(MessagePanel, SixtySixCharacterLinesAreTwentyNineTwentyEightAndSeven) {
    std::string message = words({2, 2, 1, 5, 4, 3, 4, 1, 5, 2, 3, 4, 3, 1, 4, 2, 4});
    ASSERT_EQ(message.size(), 66u);
    showMessage(message.c_str());
    std::string text = panelText().substr(0, 66);
    // Newlines at 29 and 58 leave lines of 29, 58 - 30 = 28 and 66 - 59 = 7 characters.
    EXPECT_EQ(text.find('\n'), 29u);
    EXPECT_EQ(text.find('\n', 30), 58u);
}

TEST(MessagePanel, OversizedMessagesNeverOverrunTheBufferOrTheBreakList) {
    const std::string cases[] = {
        std::string(1000, 'x'),              // one word far longer than the panel
        words(std::vector<int>(200, 3)),     // many short words: more breaks than the list holds
        words({40, 40, 40, 40, 40, 40, 40}), // a break in front of every word
    };
    // Each message has more than 256 characters (the shortest is 7 * 40 + 6 = 286), which keeps
    // message[i] in range below.
    for (const std::string& message : cases) {
        showMessage(message.c_str());
        expectRowFourZero();
        EXPECT_LE(newlines().size(), 4u);
        std::string text = panelText();
        for (std::size_t i = 0; i < 256; ++i)
            EXPECT_TRUE(text[i] == '\n' || text[i] == ' ' || text[i] == message[i]) << i;
    }
}

TEST(MessagePanel, TheEndingsBlankPanelIsAllSpaces) {
    // A long text goes first, so that the single space has something to clear.
    showMessage("An old boot that remembers a long walk.");
    showMessage(" ");
    EXPECT_EQ(panelText(), std::string(256, ' '));
}

} // namespace
