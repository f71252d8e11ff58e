/*
 * Checks the table of item descriptions for form, for repeats and for how it fits the message
 * panel. The form rules work on the text alone, while the line count goes through showMessage and
 * reads the shared screenMessage buffer back. Each call overwrites that buffer, so a count belongs
 * to the latest message only.
 */
#include "messages/messages.h"
#include "robot/robot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace {

// Lines the message panel gives a description on the lower screen: one more than the
// newlines its word wrap puts in.
int wrappedLineCount(const char* msg) {
    showMessage(msg);
    int lines = 1;
    // The buffer is walked as 4 rows of 64 characters: i = 130 is row 2, column 2.
    for (int i = 0; i < 256; ++i)
        lines += screenMessage[i / 64][i % 64] == '\n';
    return lines;
}

// Empty when the entry is well formed, else the first rule it breaks.
std::string formFault(const std::string& text) {
    // Being first, this also keeps front() and back() below from meeting an empty string.
    if (text.size() < 11 || text.size() > 86) {
        return "length " + std::to_string(text.size()) + " outside 11-86";
    }
    for (char c : text) {
        // Bytes above 127 are caught either way: as negative values where char is signed, by the
        // upper bound where it is not.
        if (c < 32 || c > 126) {
            return "character code " + std::to_string(static_cast<unsigned char>(c)) +
                   " not printable ASCII";
        }
    }
    if (text.front() == ' ' || text.back() == ' ') {
        return "begins or ends with a blank";
    }
    if (text.find("  ") != std::string::npos) {
        return "double space";
    }
    // Measures the runs between blanks: 22 characters pass, 23 do not. After the last word
    // wordStart is size() + 1, which ends the loop.
    size_t wordStart = 0;
    while (wordStart < text.size()) {
        size_t wordEnd = text.find(' ', wordStart);
        if (wordEnd == std::string::npos) {
            wordEnd = text.size();
        }
        if (wordEnd - wordStart > 22) {
            return "word longer than 22 characters";
        }
        wordStart = wordEnd + 1;
    }
    return "";
}

TEST(Messages, EveryEntryIsWellFormed) {
    // Both the array and messageCount are pinned, because the loops index the array by
    // messageCount.
    ASSERT_EQ(std::size(messages), 252u);
    ASSERT_EQ(messageCount, 252);
    for (int i = 0; i < messageCount; i++) {
        ASSERT_NE(messages[i], nullptr) << "entry " << i << " missing";
        EXPECT_EQ(formFault(messages[i]), "") << "entry " << i << ": \"" << messages[i] << "\"";
    }
}

TEST(Messages, EntriesAreAllDifferent) {
    // The set holds strings, so entries are compared by text and not by pointer.
    std::set<std::string> seen;
    for (int i = 0; i < messageCount; i++) {
        EXPECT_TRUE(seen.insert(messages[i]).second)
            << "entry " << i << " repeats an earlier one: \"" << messages[i] << "\"";
    }
}

TEST(Messages, ContainsTheRequiredEntries) {
    const std::set<std::string> all(std::begin(messages), std::end(messages));
    for (const char* required :
         {"That's just an old tin can.", "It's an altar to the horse god.", "Just some stuff."}) {
        EXPECT_EQ(all.count(required), 1u) << "missing \"" << required << "\"";
    }
}

TEST(Messages, EveryEntryWrapsToAtMostThreeLines) {
    // The first altar text has 31 characters and stays on one line. One more letter makes 32 and
    // forces a break.
    EXPECT_EQ(wrappedLineCount("Just some stuff."), 1);
    EXPECT_EQ(wrappedLineCount("It's an altar to the horse god."), 1);
    EXPECT_EQ(wrappedLineCount("It's an altar to the horse gods."), 2);
    for (int i = 0; i < messageCount; i++) {
        EXPECT_LE(wrappedLineCount(messages[i]), 3)
            << "entry " << i << ": \"" << messages[i] << "\"";
    }
}

} // namespace
