// The key-script parser with any text: a script, or one clear line saying why not; never a
// crash or a hang; the same whether the text comes at once or in pieces. A script it takes,
// recorded with frames passed over and marks between its frames, reads back as the same keys
// and clock, every prefix of that recording ending at a line break is a recording too, and the
// part before each mark ends on the mark's frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ds_keys.h"
#include "common/key_script.h"
#include "common/recording.h"
#include "fuzz_check.h"

namespace {

// The same input always makes the same choices.
struct Choices {
    std::uint64_t state;
    explicit Choices(std::string_view text) : state(1469598103934665603ull) {
        for (unsigned char c : text)
            state = (state ^ c) * 1099511628211ull;
    }
    std::uint64_t next(std::uint64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return below == 0 ? 0 : (state >> 33) % below;
    }
};

bool sameParse(const frontend::ParsedScript& a, const frontend::ParsedScript& b) {
    if (a.script.has_value() != b.script.has_value() || a.error != b.error ||
        a.errorLine != b.errorLine || a.clock.has_value() != b.clock.has_value())
        return false;
    return !a.script || (a.script->frames() == b.script->frames() &&
                         a.script->spans().size() == b.script->spans().size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Choices choices(text);
    frontend::ParsedScript parsed = frontend::parseKeyScript(text);

    // Read in pieces cut anywhere, a word or a byte order mark cut too.
    frontend::KeyScriptReader reader;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t piece = 1 + choices.next(8);
        reader.read(text.substr(at, piece));
        at += piece;
    }
    FUZZ_CHECK(sameParse(reader.finish(), parsed), "read in pieces, the script differs");

    if (!parsed.script) {
        FUZZ_CHECK(!parsed.error.empty(), "a refusal without a message");
        for (char c : parsed.error)
            FUZZ_CHECK(c >= 32 && c < 127, "the message holds byte %d", (unsigned char)c);
        return 0;
    }
    const frontend::KeyScript& script = *parsed.script;
    std::uint64_t total = 0;
    for (const frontend::KeySpan& span : script.spans()) {
        FUZZ_CHECK(span.frames > 0 && span.cycle > 0 && span.downFrames <= span.cycle,
                   "a span of %llu frames, %llu down in cycles of %llu",
                   (unsigned long long)span.frames, (unsigned long long)span.downFrames,
                   (unsigned long long)span.cycle);
        FUZZ_CHECK((span.keys & ~frontend::allKeys) == 0, "keys 0x%X outside the key register",
                   span.keys);
        total += span.frames;
    }
    FUZZ_CHECK(total == script.frames(), "spans of %llu frames in a script of %llu",
               (unsigned long long)total, (unsigned long long)script.frames());
    // Frames at each span's edges read back without fault.
    std::uint64_t start = 0;
    for (const frontend::KeySpan& span : script.spans()) {
        for (std::uint64_t frame : {start, start + span.frames - 1})
            FUZZ_CHECK((script.keysAt(frame) & ~span.keys) == 0, "frame %llu has other keys",
                       (unsigned long long)frame);
        start += span.frames;
    }
    FUZZ_CHECK(script.keysAt(script.frames()) == 0, "keys past the end");

    constexpr std::uint64_t maxRoundTripFrames = 20000; // keeps each input quick
    if (script.frames() > maxRoundTripFrames)
        return 0;
    host::ClockTime clock = parsed.clock ? *parsed.clock : host::ClockTime{};
    frontend::Recording recording("fuzz", clock);
    // What a replay must give: a frame passed over keeps the keys of the one before.
    std::vector<std::uint16_t> expected;
    std::vector<std::uint64_t> marks;
    for (std::uint64_t frame = 0; frame < script.frames(); ++frame) {
        if (choices.next(16) == 0) {
            marks.push_back(frame);
            recording.mark(frame, "screenshot at frame " + std::to_string(frame));
        }
        bool passedOver = choices.next(4) == 0;
        if (!passedOver)
            recording.setKeys(frame, script.keysAt(frame));
        expected.push_back(!passedOver        ? script.keysAt(frame)
                           : expected.empty() ? 0
                                              : expected.back());
    }
    const std::string written = recording.text(script.frames());
    frontend::ParsedScript again = frontend::parseKeyScript(written);
    FUZZ_CHECK(again.script && again.clock, "its recording is refused: %s", again.error.c_str());
    FUZZ_CHECK(again.clock->hours == clock.hours && again.clock->minutes == clock.minutes &&
                   again.clock->seconds == clock.seconds,
               "the recording's clock differs");
    FUZZ_CHECK(again.script->frames() == script.frames(), "the recording has %llu frames",
               (unsigned long long)again.script->frames());
    for (std::uint64_t frame = 0; frame < script.frames(); ++frame)
        FUZZ_CHECK(again.script->keysAt(frame) == expected[frame],
                   "the recording differs at frame %llu", (unsigned long long)frame);

    // Every prefix ending at a line break: a recording of the frames its lines give; the one
    // ending at a mark's line, of the frames before the mark.
    if (written.size() > 4096)
        return 0;
    std::size_t nextMark = 0;
    constexpr std::string_view markLine = "# screenshot at frame ";
    for (std::size_t lineStart = 0, end; (end = written.find('\n', lineStart)) != std::string::npos;
         lineStart = end + 1) {
        frontend::ParsedScript prefix = frontend::parseKeyScript(written.substr(0, end + 1));
        FUZZ_CHECK(prefix.script, "a prefix of the recording is refused: %s", prefix.error.c_str());
        if (written.compare(lineStart, markLine.size(), markLine) == 0) {
            FUZZ_CHECK(nextMark < marks.size(), "more mark lines than marks");
            FUZZ_CHECK(prefix.script->frames() == marks[nextMark],
                       "the mark of frame %llu ends on frame %llu",
                       (unsigned long long)marks[nextMark],
                       (unsigned long long)prefix.script->frames());
            ++nextMark;
        }
    }
    FUZZ_CHECK(nextMark == marks.size(), "%zu marks written of %zu", nextMark, marks.size());
    return 0;
}
