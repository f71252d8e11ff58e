// What a message echoes of the user's bytes: one line, nothing that drives a terminal.
#include <gtest/gtest.h>

#include "support/message_text.h"

namespace {

TEST(MessageText, ControlsAndBrokenUtf8BecomeQuestionMarks) {
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } rows[] = {
        {"plain text", "settings.ini", "settings.ini"},
        {"C0 controls and DEL", std::string("a\nb\x1b[2J\x7f\0c", 10), "a?b?[2J??c"},
        {"C1 controls as UTF-8: CSI, NEL, U+0080",
         "\xC2\x9B"
         "2J \xC2\x85 \xC2\x80",
         "?2J ? ?"},
        {"U+00A0 and later letters stay", "\xC2\xA0 caf\xC3\xA9 \xE2\x96\x80 \xF0\x9F\x90\xB1",
         "\xC2\xA0 caf\xC3\xA9 \xE2\x96\x80 \xF0\x9F\x90\xB1"},
        {"stray bytes of 0x80 and above, C1 as Latin-1 too",
         "\x9B"
         "2J \x80\xFF",
         "?2J ??"},
        {"a sequence cut short", "\xE2\x96 x \xC3", "?? x ?"},
        {"overlong forms and surrogates", "\xC0\x80 \xE0\x80\x80 \xED\xA0\x80", "?? ??? ???"},
        {"past U+10FFFF", "\xF4\x90\x80\x80 \xF5\x80", "???? ??"},
        {"bidirectional overrides, embeddings and isolates, each one '?'",
         "a\xE2\x80\xAE"
         "cba \xE2\x80\xAA \xE2\x80\xAD \xE2\x81\xA6 \xE2\x81\xA9",
         "a?cba ? ? ? ?"},
        {"the letters beside them stay: U+2029, U+202F, U+2065, U+206A",
         "\xE2\x80\xA9 \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA",
         "\xE2\x80\xA9 \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(support::oneLine(row.in), row.out) << row.what;
}

} // namespace
