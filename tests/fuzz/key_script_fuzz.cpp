// The key-script parser with any text: a script within the limits, or one clear line saying
// why not; never a crash or a hang. A script it takes, written out as a recording frame by
// frame, reads back as the same keys and clock.
#include <cstdint>
#include <string_view>

#include "ds_keys.h"
#include "fuzz_check.h"
#include "key_script.h"
#include "recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    frontend::ParsedScript parsed = frontend::parseKeyScript(text);
    if (!parsed.script) {
        FUZZ_CHECK(!parsed.error.empty(), "a refusal without a message");
        for (char c : parsed.error)
            FUZZ_CHECK(c >= 32 && c < 127, "the message holds byte %d", (unsigned char)c);
        return 0;
    }
    const frontend::KeyScript& script = *parsed.script;
    FUZZ_CHECK(script.frames() <= frontend::maxScriptCount, "%llu frames",
               (unsigned long long)script.frames());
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
    for (std::uint64_t frame = 0; frame < script.frames(); ++frame)
        recording.setKeys(frame, script.keysAt(frame));
    frontend::ParsedScript again = frontend::parseKeyScript(recording.text(script.frames()));
    FUZZ_CHECK(again.script && again.clock, "its recording is refused: %s", again.error.c_str());
    FUZZ_CHECK(again.clock->hours == clock.hours && again.clock->minutes == clock.minutes &&
                   again.clock->seconds == clock.seconds,
               "the recording's clock differs");
    FUZZ_CHECK(again.script->frames() == script.frames(), "the recording has %llu frames",
               (unsigned long long)again.script->frames());
    for (std::uint64_t frame = 0; frame < script.frames(); ++frame)
        FUZZ_CHECK(again.script->keysAt(frame) == script.keysAt(frame),
                   "the recording differs at frame %llu", (unsigned long long)frame);
    return 0;
}
