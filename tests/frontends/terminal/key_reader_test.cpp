// Terminal bytes to key events, and key events to what the game reads.
#include <gtest/gtest.h>

#include "common/ds_keys.h"
#include "terminal/key_reader.h"
#include "terminal/terminal_keys.h"

namespace {

using terminal::KeyEvent;
using terminal::KeyReader;
using Action = KeyEvent::Action;
using Kind = KeyEvent::Kind;

KeyEvent key(std::uint16_t keys, Kind kind = Kind::press) {
    return {Action::dsKeys, keys, kind};
}
const KeyEvent quit{Action::quit}, suspend{Action::suspend}, kitty{Action::kittyAvailable};
const KeyEvent escape{Action::escape}, review{Action::review};
const KeyEvent where{Action::whereAmI}, field{Action::showField}, keyHelp{Action::keyHelp};
const KeyEvent sixel{Action::sixelGraphics}, kittyGraphics{Action::kittyGraphics};

TEST(KeyReader, BytesAndSequences) {
    using namespace frontend;
    struct Row {
        const char* what;
        std::vector<std::string> chunks; // arriving 10 ms apart
        std::vector<KeyEvent> expected;  // once everything held back has expired
    };
    const Row rows[] = {
        {"arrows, both forms",
         {"\x1b[A\x1b[B\x1bOC\x1bOD"},
         {key(keyUp), key(keyDown), key(keyRight), key(keyLeft)}},
        {"an arrow with a modifier", {"\x1b[1;5C"}, {key(keyRight)}},
        {"Start: Enter, newline, Space, keypad Enter",
         {"\r\n \x1bOM"},
         {key(keyStart), key(keyStart), key(keyStart), key(keyStart)}},
        {"the buttons, either case",
         {"xzasXZAS\x7f\b"},
         {key(keyA), key(keyB), key(keyL), key(keyR), key(keyA), key(keyB), key(keyL), key(keyR),
          key(keySelect), key(keySelect)}},
        {"quitting: q, Q, Ctrl-C", {"qQ\x03"}, {quit, quit, quit}},
        {"Ctrl-Z", {"\x1a"}, {suspend}},
        {"where am I, the field and its review, the key help, either case",
         {"wWfFrR?hH"},
         {where, where, field, field, review, review, keyHelp, keyHelp, keyHelp}},
        {"kitty: where am I when pressed, not released", {"\x1b[119u\x1b[119;1:3u"}, {where}},
        {"a lone Esc, once nothing follows", {"\x1b"}, {escape}},
        {"Esc twice", {"\x1b\x1b"}, {escape, escape}},
        {"a sequence split over reads", {"\x1b", "[", "D"}, {key(keyLeft)}},
        {"Home, Page Up, End, Page Down: xterm's, both cursor modes",
         {"\x1b[H\x1bOH\x1b[5~\x1b[F\x1bOF\x1b[6~"},
         {key(keyUp | keyLeft), key(keyUp | keyLeft), key(keyUp | keyRight), key(keyDown | keyLeft),
          key(keyDown | keyLeft), key(keyDown | keyRight)}},
        {"Home and End: vt220's and the Linux console's, rxvt's",
         {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
         {key(keyUp | keyLeft), key(keyDown | keyLeft), key(keyUp | keyLeft),
          key(keyDown | keyLeft)}},
        {"diagonals with a modifier",
         {"\x1b[1;5H\x1b[5;2~"},
         {key(keyUp | keyLeft), key(keyUp | keyRight)}},
        {"the keypad's corners: digits, application mode",
         {"7913\x1bOw\x1bOy\x1bOq\x1bOs"},
         {key(keyUp | keyLeft), key(keyUp | keyRight), key(keyDown | keyLeft),
          key(keyDown | keyRight), key(keyUp | keyLeft), key(keyUp | keyRight),
          key(keyDown | keyLeft), key(keyDown | keyRight)}},
        {"kitty: press, repeat and release of Home and Page Down",
         {"\x1b[H\x1b[1;1:2H\x1b[1;1:3H\x1b[6~\x1b[6;1:3~"},
         {key(keyUp | keyLeft), key(keyUp | keyLeft, Kind::repeat),
          key(keyUp | keyLeft, Kind::release), key(keyDown | keyRight),
          key(keyDown | keyRight, Kind::release)}},
        {"kitty: the keypad's corners, Num Lock on and off",
         {"\x1b[57406u\x1b[57408;1:3u\x1b[57400u\x1b[57402u\x1b[57423u\x1b[57421u"
          "\x1b[57424u\x1b[57422u"},
         {key(keyUp | keyLeft), key(keyUp | keyRight, Kind::release), key(keyDown | keyLeft),
          key(keyDown | keyRight), key(keyUp | keyLeft), key(keyUp | keyRight),
          key(keyDown | keyLeft), key(keyDown | keyRight)}},
        {"keys the game has no use for", {"\x1b[3~\x1b[15~jk\t"}, {}},
        {"an unfinished sequence is dropped", {"\x1b[12"}, {}},
        {"the device attributes answer", {"\x1b[?62;22c"}, {}},
        {"the kitty protocol's answer", {"\x1b[?0u"}, {kitty}},
        {"kitty: press, repeat and release of an arrow",
         {"\x1b[C\x1b[1;1:2C\x1b[1;1:3C"},
         {key(keyRight), key(keyRight, Kind::repeat), key(keyRight, Kind::release)}},
        {"kitty: keys as codes",
         {"\x1b[13u\x1b[32;1:3u\x1b[120u\x1b[127;1:3u\x1b[57414u"},
         {key(keyStart), key(keyStart, Kind::release), key(keyA), key(keySelect, Kind::release),
          key(keyStart)}},
        {"kitty: Esc, q and Ctrl-C count when pressed, not released",
         {"\x1b[27;1:3u\x1b[113;1:3u\x1b[99;5:3u\x1b[27u"},
         {escape}},
        {"kitty: Ctrl-C and Ctrl-Z", {"\x1b[99;5u\x1b[122;5u"}, {quit, suspend}},
        {"kitty: a shifted letter is still the key", {"\x1b[120;2u"}, {key(keyA)}},
        {"a kitty answer after the attributes' answer is stray", {"\x1b[?62c\x1b[?0u"}, {}},
        {"the kitty answer counts once", {"\x1b[?0u\x1b[?1u\x1b[?62c"}, {kitty}},
        {"sixel among the attributes", {"\x1b[?62;4;22c"}, {sixel}},
        {"no sixel: 4 only as the first, the class", {"\x1b[?4;22c\x1b[?62;1;22c"}, {}},
        {"the attributes count once", {"\x1b[?62c\x1b[?62;4c"}, {}},
        {"kitty graphics answered, then the keyboard",
         {"\x1b_Gi=31;OK\x1b\\\x1b[?0u\x1b[?62c"},
         {kittyGraphics, kitty}},
        {"kitty graphics refused", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c"}, {}},
        {"a graphics answer after the attributes' is stray", {"\x1b[?62c\x1b_Gi=31;OK\x1b\\"}, {}},
        {"X10 mouse reports, whatever their bytes",
         {"\x1b[M !!\x1b[Mq!!\x1b[M\xff\xff\xff\x1b[M\x1b[Ax"},
         {key(keyA)}},
        {"an X10 report split over reads", {"\x1b[M", " q", "!q"}, {quit}},
        {"SGR and urxvt mouse reports", {"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[32;10;5M"}, {}},
        {"focus reports and answers with private parameters", {"\x1b[I\x1b[O\x1b[>1;2c"}, {}},
        {"strings, ended by BEL or by Esc backslash",
         {"\x1b]11;rgb:0000/0000/0000\x07\x1bP1$r0m\x1b\\\x1b_q\x1b\\q"},
         {quit}},
        {"a string split over reads", {"\x1b]11;rgb:", "0/0/0\x1b", "\\x"}, {key(keyA)}},
        {"an unfinished string is dropped", {"\x1b]11;q"}, {}},
        {"a sequence broken off by a control byte", {"\x1b[1\r"}, {key(keyStart)}},
    };
    for (const Row& row : rows) {
        KeyReader reader;
        auto now = KeyReader::Clock::time_point{};
        std::vector<KeyEvent> got;
        for (const std::string& chunk : row.chunks) {
            for (const KeyEvent& event : reader.feed(chunk, now))
                got.push_back(event);
            now += std::chrono::milliseconds(10);
        }
        if (auto deadline = reader.deadline()) {
            EXPECT_TRUE(reader.expire(*deadline - std::chrono::milliseconds(1)).empty())
                << row.what;
            for (const KeyEvent& event : reader.expire(*deadline))
                got.push_back(event);
        }
        EXPECT_FALSE(reader.deadline()) << row.what;
        EXPECT_EQ(got, row.expected) << row.what;
    }
}

// Pins the deadline to the moment Esc arrived plus escWait, and checks that bytes arriving before
// it still join the Esc into one sequence.
TEST(KeyReader, EscWaitsForWhatMayFollow) {
    KeyReader reader;
    auto start = KeyReader::Clock::time_point{};
    EXPECT_TRUE(reader.feed("\x1b", start).empty());
    ASSERT_TRUE(reader.deadline());
    EXPECT_EQ(*reader.deadline(), start + KeyReader::escWait);
    // The rest of an arrow's sequence, late but before the deadline: an arrow, not Esc.
    auto events = reader.feed("[A", start + KeyReader::escWait / 2);
    EXPECT_EQ(events, std::vector<KeyEvent>{key(frontend::keyUp)});
}

// What the game reads, frame by frame, reading once a frame (on the title screen) or once a
// pass of two frames (in play).
std::string reads(terminal::TerminalKeys& keys, int frames, int every,
                  const std::vector<std::pair<int, std::uint16_t>>& taps) {
    // One letter for each read: D if any key was down, u if none was.
    std::string seen;
    for (int frame = 0; frame < frames; ++frame) {
        // Taps go in before the read of the same frame, so a tap in frame 0 can already show in
        // the read of frame 0.
        for (auto [at, key] : taps)
            if (at == frame)
                keys.tap(key, std::uint64_t(frame));
        if (frame % every == 0)
            seen += keys.read(std::uint64_t(frame)) != 0 ? 'D' : 'u';
    }
    return seen;
}

TEST(TerminalKeys, EveryTapIsAFreshPress) {
    using frontend::keyRight;
    struct Row {
        const char* what;
        int every;
        std::vector<std::pair<int, std::uint16_t>> taps;
        const char* expected; // one letter per read
    };
    const Row rows[] = {
        {"one tap", 2, {{1, keyRight}}, "uDuuuuu"},
        {"taps three passes apart", 2, {{0, keyRight}, {6, keyRight}}, "DuuDuuu"},
        {"taps of two keys together", 2, {{0, keyRight}, {0, frontend::keyUp}}, "Duuuuuu"},
        // An auto-repeat faster than a step: one tap waits, the rest are dropped, so the walk
        // stops one step after the key does.
        {"taps every frame",
         2,
         {{0, keyRight}, {1, keyRight}, {2, keyRight}, {3, keyRight}, {4, keyRight}},
         "DuDuuuu"},
        {"the title screen reads every frame", 1, {{0, keyRight}, {1, keyRight}}, "DuDuuuu"},
    };
    for (const Row& row : rows) {
        frontend::KeyLatch latch;
        terminal::TerminalKeys keys(latch);
        EXPECT_EQ(reads(keys, 7 * row.every, row.every, row.taps), row.expected) << row.what;
    }
}

// Reads far apart, as around the found-kitten animation: a tap made long before the next read
// is lost, one of the last two frames before it may be a key still down and counts.
TEST(TerminalKeys, TapsAcrossALongGap) {
    using frontend::keyStart;
    const struct {
        std::uint64_t tappedIn;
        bool counts;
    } rows[] = {{101, false}, {150, false}, {181, false}, {182, true}, {183, true}, {184, true}};
    for (auto row : rows) {
        frontend::KeyLatch latch;
        terminal::TerminalKeys keys(latch);
        EXPECT_EQ(keys.read(100), 0);
        keys.tap(keyStart, row.tappedIn);
        EXPECT_EQ(keys.read(184), row.counts ? keyStart : 0) << "tapped in " << row.tappedIn;
        EXPECT_EQ(keys.read(185), 0) << "tapped in " << row.tappedIn;
    }
}

// Once the kitty answer came, presses are holds only after a release has shown that the
// terminal reports them.
TEST(TerminalKeys, AStrayKittyAnswerHoldsNoKey) {
    using frontend::keyRight;
    frontend::KeyLatch latch;
    terminal::TerminalKeys keys(latch);
    keys.useKittyKeyboard();
    keys.take(key(keyRight), 0);
    EXPECT_EQ(keys.read(0), keyRight);
    EXPECT_EQ(keys.read(2), 0) << "no release yet: a tap";
    keys.take(key(keyRight, Kind::release), 3);
    keys.take(key(keyRight), 3);
    EXPECT_EQ(keys.read(4), keyRight);
    EXPECT_EQ(keys.read(6), keyRight) << "held until released";
    keys.take(key(keyRight, Kind::repeat), 7);
    keys.take(key(keyRight, Kind::release), 7);
    EXPECT_EQ(keys.read(8), 0);
}

TEST(TerminalKeys, HoldsWhereReleasesAreReported) {
    using frontend::keyRight;
    using frontend::keyUp;
    frontend::KeyLatch latch;
    terminal::TerminalKeys keys(latch);
    keys.press(keyRight);
    EXPECT_EQ(keys.read(0), keyRight);
    EXPECT_EQ(keys.read(2), keyRight);
    keys.press(keyUp);
    keys.release(keyRight);
    EXPECT_EQ(keys.read(4), keyUp);
    // A press and release between two reads still reads down once.
    keys.press(keyRight);
    keys.release(keyRight);
    EXPECT_EQ(keys.read(6), keyUp | keyRight);
    EXPECT_EQ(keys.read(8), keyUp);
}

} // namespace
