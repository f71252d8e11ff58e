#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.h"

namespace frontend {

const char* const headlessUsage =
    "usage: zovrantequimbles-headless [options]\n"
    "Runs the game on the DS model with no window, then reports.\n"
    "  --clock HH:MM:SS  time of day the clock shows at power-on (default: local time)\n"
    "  --keys SCRIPT     keys to press, frame by frame; @FILE reads the script from a file\n"
    "                    (taps: start select a b l r up down left right, joined with +,\n"
    "                    KEYS*N repeats a tap, 'wait N', 'hold KEYS N')\n"
    "  --frames N        N more frames with no key down after the script (default 0)\n"
    "  --png FILE        write both screens at the end as a 256x384 PNG, upper above lower\n"
    "  --text            print both screens as text at the end\n"
    "  --state           print the game state as JSON at the end\n"
    "  --check           check the world model's rules after every pass of play; the first\n"
    "                    broken one ends the run with exit status 3\n"
    "  --help, --version\n";

const char* const headlessShortUsage =
    "usage: zovrantequimbles-headless [--clock HH:MM:SS] [--keys SCRIPT] [--frames N]"
    " [--png FILE] [--text] [--state] [--check] (--help says more)\n";

namespace {

constexpr std::size_t maxScriptFileBytes = 1 << 20;

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        int openError = errno;
        error =
            "cannot read key script file " + quotedArgument(path) + ": " + std::strerror(openError);
        return false;
    }
    // One byte past the limit is enough to refuse, so an endless file (/dev/zero, a pipe that
    // never closes its end) is refused instead of read until memory runs out.
    text.clear();
    std::vector<char> chunk(64 * 1024);
    while (text.size() <= maxScriptFileBytes) {
        std::size_t wanted = std::min(chunk.size(), maxScriptFileBytes + 1 - text.size());
        std::size_t got = std::fread(chunk.data(), 1, wanted, file);
        text.append(chunk.data(), got);
        if (got < wanted)
            break;
    }
    // A directory opens but cannot be read: an error, not an empty script.
    int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError != 0) {
        error =
            "cannot read key script file " + quotedArgument(path) + ": " + std::strerror(readError);
        return false;
    }
    if (text.size() > maxScriptFileBytes) {
        error = "key script file " + quotedArgument(path) + " is larger than 1 MiB";
        return false;
    }
    return true;
}

ParsedOptions failure(std::string message) {
    return {ParseOutcome::error, {}, std::move(message)};
}

} // namespace

ParsedOptions parseHeadlessOptions(const std::vector<std::string>& arguments) {
    HeadlessOptions options;
    CommandLine line(arguments);
    while (line.next()) {
        const std::string& flag = line.flag();
        if (flag == "--help" && line.bare())
            return {ParseOutcome::help, {}, {}};
        if (flag == "--version" && line.bare())
            return {ParseOutcome::version, {}, {}};
        if (flag == "--text" && line.bare()) {
            options.text = true;
        } else if (flag == "--state" && line.bare()) {
            options.state = true;
        } else if (flag == "--check" && line.bare()) {
            options.check = true;
        } else if (flag == "--clock") {
            std::string error;
            options.clock = clockOption(line.value(), error);
            if (!options.clock)
                return failure(error);
        } else if (flag == "--keys") {
            auto text = line.value();
            if (!text)
                return failure("--keys needs a key script");
            std::string script = *text;
            if (!script.empty() && script[0] == '@') {
                std::string error;
                if (!readScriptFile(script.substr(1), script, error))
                    return failure(error);
            }
            ParsedScript parsed = parseKeyScript(script);
            if (!parsed.script)
                return failure("bad key script: " + parsed.error);
            options.keys = std::move(*parsed.script);
        } else if (flag == "--frames") {
            auto text = line.value();
            if (!text)
                return failure("--frames needs a number of frames");
            auto frames = parseCount(*text);
            if (!frames)
                return failure("bad frame count " + quotedArgument(*text) +
                               ": expected a whole number from 0 to " +
                               std::to_string(maxScriptCount));
            options.extraFrames = *frames;
        } else if (flag == "--png") {
            auto text = line.value();
            if (!text)
                return failure("--png needs a file name");
            options.pngPath = *text;
        } else {
            return failure("unknown option " + quotedArgument(line.written()) + " (see --help)");
        }
    }
    return {ParseOutcome::run, std::move(options), {}};
}

} // namespace frontend
