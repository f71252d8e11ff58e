// rom-recording: writes a recording into the replay build's ARM9 program image, which ndspack
// then packs into a ROM that plays it. The recording is given as the headless runner takes it
// (--clock and --keys, the same parser), so the ROM plays exactly what the runner plays.
//   rom-recording IMAGE OUTPUT [--clock HH:MM:SS] --keys SCRIPT|@FILE
// A recording's own clock line counts as for the runner; the ROM needs one or the other.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "headless/options.h"
#include "replay_table.h"
#include "support/exit_status.h"
#include "support/output_file.h"

namespace {

const char* const usage = "IMAGE OUTPUT [--clock HH:MM:SS] --keys SCRIPT|@FILE";

int refuse(const std::string& message) {
    std::cerr << "rom-recording: " << message << "\n";
    return support::exitBadInput;
}

// The script's frames as runs of unchanged keys.
std::vector<std::uint32_t> runsOf(const frontend::KeyScript& script) {
    std::vector<std::uint32_t> runs;
    std::uint32_t keys = 0;
    std::uint64_t length = 0;
    auto add = [&](std::uint32_t spanKeys, std::uint64_t frames) {
        if (frames == 0)
            return;
        if (length > 0 && spanKeys != keys) {
            for (; length > replay::maxRunFrames; length -= replay::maxRunFrames)
                runs.push_back(replay::packRun(replay::maxRunFrames, keys));
            runs.push_back(replay::packRun(std::uint32_t(length), keys));
            length = 0;
        }
        keys = spanKeys;
        length += frames;
    };
    for (const frontend::KeySpan& span : script.spans()) {
        for (std::uint64_t done = 0; done < span.frames; done += span.cycle) {
            std::uint64_t cycle = std::min(span.cycle, span.frames - done);
            std::uint64_t down = std::min(span.downFrames, cycle);
            add(span.keys, down);
            add(0, cycle - down);
        }
    }
    add(~0u, 1); // flushes the last run
    return runs;
}

void putWord(std::vector<char>& image, std::size_t at, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte)
        image[at + std::size_t(byte)] = char(value >> (8 * byte));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return refuse(std::string("usage: rom-recording ") + usage);
    const std::string imagePath = argv[1];
    const std::string outputPath = argv[2];
    headless::ParsedOptions parsed =
        headless::parseHeadlessOptions(std::vector<std::string>(argv + 3, argv + argc));
    if (parsed.outcome != frontend::ParseOutcome::run)
        return refuse(parsed.outcome == frontend::ParseOutcome::error
                          ? parsed.error
                          : "takes only --clock and --keys");
    const headless::HeadlessOptions& options = parsed.options;
    if (!options.clock)
        return refuse("needs a clock, from --clock or the recording's clock line");

    std::ifstream in(imagePath, std::ios::binary);
    std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof())
        return refuse("cannot read '" + imagePath + "'");
    auto found = std::search(image.begin(), image.end(), std::begin(replay::tableMarker),
                             std::end(replay::tableMarker));
    if (found == image.end() || std::size_t(image.end() - found) < sizeof(replay::Table))
        return refuse("'" + imagePath + "' holds no replay table");
    const std::size_t table = std::size_t(found - image.begin());

    std::vector<std::uint32_t> runs = runsOf(options.keys);
    if (runs.size() > replay::tableCapacity)
        return refuse("the recording needs " + std::to_string(runs.size()) +
                      " runs of keys; the ROM holds " + std::to_string(replay::tableCapacity));
    putWord(image, table + offsetof(replay::Table, runCount), std::uint32_t(runs.size()));
    image[table + offsetof(replay::Table, hours)] = char(options.clock->hours);
    image[table + offsetof(replay::Table, minutes)] = char(options.clock->minutes);
    image[table + offsetof(replay::Table, seconds)] = char(options.clock->seconds);
    for (std::size_t i = 0; i < runs.size(); ++i)
        putWord(image, table + replay::runsOffset + 4 * i, runs[i]);

    if (support::Result<void> written = support::writeOutputFile(
            outputPath, std::string_view(image.data(), image.size()), {.what = "image"});
        !written)
        return refuse(written.error());
    std::cout << runs.size() << " runs, " << options.keys.frames() << " frames\n";
    return support::exitSuccess;
}
