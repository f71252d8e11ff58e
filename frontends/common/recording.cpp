#include "recording.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "message_text.h"

namespace frontend {

namespace {

std::string twoDigits(int value) {
    return {char('0' + value / 10 % 10), char('0' + value % 10)};
}

std::string runLine(std::uint16_t keys, std::uint64_t frames) {
    std::string count = std::to_string(frames);
    return keys == 0 ? "wait " + count + "\n" : "hold " + keyNames(keys) + " " + count + "\n";
}

bool readFile(const std::string& path, const std::string& what, std::string& text,
              std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        int openError = errno;
        error = "cannot read " + what + " file " + quotedArgument(path) + ": " +
                std::strerror(openError);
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
        error = "cannot read " + what + " file " + quotedArgument(path) + ": " +
                std::strerror(readError);
        return false;
    }
    if (text.size() > maxScriptFileBytes) {
        error = what + " file " + quotedArgument(path) + " is larger than " +
                std::to_string(maxScriptFileMiB) + " MiB";
        return false;
    }
    return true;
}

} // namespace

Recording::Recording(std::string program, const host::ClockTime& clock)
    : program_(std::move(program)), clock_(clock) {}

void Recording::setKeys(std::uint64_t frame, std::uint16_t keys) {
    if (frame < recorded_)
        return; // already given: the keys stay the same for the whole frame
    auto extend = [&](std::uint16_t runKeys, std::uint64_t frames) {
        if (frames == 0)
            return;
        if (!runs_.empty() && runs_.back().keys == runKeys)
            runs_.back().frames += frames;
        else
            runs_.push_back({runKeys, frames});
    };
    extend(runs_.empty() ? 0 : runs_.back().keys, frame - recorded_);
    extend(keys, 1);
    recorded_ = frame + 1;
}

void Recording::mark(std::uint64_t frames, const std::string& note) {
    marks_.emplace_back(frames, oneLine(note));
}

std::string Recording::text(std::uint64_t frames) const {
    std::string out = "# " + recordedBy(program_) + "\n";
    out += "clock " + twoDigits(clock_.hours) + ":" + twoDigits(clock_.minutes) + ":" +
           twoDigits(clock_.seconds) + "\n";
    // The runs up to `frames`: past the last one the keys stay as they were.
    std::vector<Run> runs;
    std::uint64_t counted = 0;
    for (const Run& run : runs_) {
        if (counted >= frames)
            break;
        runs.push_back({run.keys, std::min(run.frames, frames - counted)});
        counted += runs.back().frames;
    }
    if (counted < frames) {
        if (runs.empty())
            runs.push_back({0, 0});
        runs.back().frames += frames - counted;
    }
    // Written cut where a mark stands.
    std::uint64_t written = 0;
    std::size_t nextMark = 0;
    auto writeMarksUpTo = [&](std::uint64_t at) {
        while (nextMark < marks_.size() && marks_[nextMark].first <= at) {
            out += "# " + marks_[nextMark].second + "\n";
            ++nextMark;
        }
    };
    for (const Run& run : runs) {
        std::uint64_t left = run.frames;
        while (left > 0) {
            writeMarksUpTo(written);
            std::uint64_t piece = left;
            if (nextMark < marks_.size())
                piece = std::min(piece, marks_[nextMark].first - written);
            out += runLine(run.keys, piece);
            written += piece;
            left -= piece;
        }
    }
    writeMarksUpTo(written);
    return out;
}

std::string recordedBy(const std::string& program) {
    return "recorded by " + program;
}

LoadedScript loadScriptFile(const std::string& path, const std::string& what) {
    std::string text;
    std::string error;
    if (!readFile(path, what, text, error))
        return {std::nullopt, std::nullopt, error};
    ParsedScript parsed = parseKeyScript(text);
    if (!parsed.script)
        return {std::nullopt, std::nullopt,
                "bad " + what + ": " + parsed.error + "; line " + std::to_string(parsed.errorLine) +
                    " of " + quotedArgument(path)};
    return {std::move(parsed.script), parsed.clock, {}};
}

} // namespace frontend
