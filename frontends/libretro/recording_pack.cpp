#include "libretro/recording_pack.h"

#include <algorithm>

#include "common/ds_keys.h"
#include "common/key_script.h"

namespace libretro {

namespace {

// A mark every this much text: going back re-reads at most this much.
constexpr std::size_t markEvery = 4096;
// The longest run read back: years of frames, so that a damaged count cannot ask for more.
constexpr std::uint64_t longestRun = std::uint64_t(1) << 40;
// The most text a packed recording is read back to, far beyond the longest recording taken.
constexpr std::size_t longestText = std::size_t(64) << 20;

void writeCount(std::string& out, std::uint64_t value) {
    do {
        std::uint8_t low = value & 0x7F;
        value >>= 7;
        out += char(value != 0 ? low | 0x80 : low);
    } while (value != 0);
}

std::string twoDigits(std::uint64_t value) {
    return {char('0' + value / 10 % 10), char('0' + value % 10)};
}

} // namespace

void RecordingPacker::reset() {
    packed_.clear();
    open_ = {};
    clockSeen_ = false;
    textLength_ = 0;
    marks_.assign(1, {0, 0, {}, false});
}

support::Result<void> RecordingPacker::pack(std::string_view lines, std::string& out, Run& open,
                                            bool& clockSeen) {
    frontend::ParsedScript parsed = frontend::parseKeyScript(lines);
    if (!parsed.script)
        return support::failure("the recording cannot be read: " + parsed.error);
    if (parsed.clock) {
        if (clockSeen || !out.empty() || open.frames > 0)
            return support::failure("the recording has its clock line after its keys");
        out += char(parsed.clock->hours);
        out += char(parsed.clock->minutes);
        out += char(parsed.clock->seconds);
        clockSeen = true;
    }
    auto add = [&](std::uint64_t frames, std::uint16_t keys) {
        if (frames == 0)
            return;
        if (keys != open.keys && open.frames > 0) {
            writeCount(out, open.frames);
            out += char(open.keys & 0xFF);
            out += char(open.keys >> 8);
            open.frames = 0;
        }
        open.keys = keys;
        open.frames += frames;
    };
    for (const frontend::KeySpan& span : parsed.script->spans())
        for (std::uint64_t done = 0; done < span.frames; done += span.cycle) {
            std::uint64_t cycle = std::min(span.cycle, span.frames - done);
            std::uint64_t down = std::min(span.downFrames, cycle);
            add(down, span.keys);
            add(cycle - down, 0);
        }
    return {};
}

support::Result<void> RecordingPacker::update(std::string_view settled) {
    if (settled.size() < textLength_)
        reset(); // not the text packed before: packed afresh
    if (settled.size() == textLength_)
        return {};
    if (support::Result<void> packed =
            pack(settled.substr(textLength_), packed_, open_, clockSeen_);
        !packed) {
        reset();
        return packed;
    }
    textLength_ = settled.size();
    if (textLength_ - marks_.back().textLength >= markEvery)
        marks_.push_back({textLength_, packed_.size(), open_, clockSeen_});
    return {};
}

void RecordingPacker::rewindTo(std::size_t length) {
    while (marks_.size() > 1 && marks_.back().textLength > length)
        marks_.pop_back();
    const Mark& mark = marks_.back();
    packed_.resize(mark.packedLength);
    open_ = mark.open;
    clockSeen_ = mark.clockSeen;
    textLength_ = mark.textLength;
}

support::Result<std::string> RecordingPacker::packed(std::string_view tail) const {
    std::string out = packed_;
    Run open = open_;
    bool clockSeen = clockSeen_;
    if (support::Result<void> packed = pack(tail, out, open, clockSeen); !packed)
        return packed.failure();
    if (!clockSeen)
        return support::failure("the recording has no clock line");
    if (open.frames > 0) {
        writeCount(out, open.frames);
        out += char(open.keys & 0xFF);
        out += char(open.keys >> 8);
    }
    return out;
}

support::Result<std::string> packRecording(std::string_view text) {
    RecordingPacker packer;
    if (support::Result<void> updated = packer.update(text); !updated)
        return updated.failure();
    return packer.packed({});
}

support::Result<std::string> unpackRecording(std::string_view packed) {
    if (packed.size() < 3)
        return support::failure("the recording has no clock");
    std::uint64_t hours = std::uint8_t(packed[0]), minutes = std::uint8_t(packed[1]),
                  seconds = std::uint8_t(packed[2]);
    if (hours > 23 || minutes > 59 || seconds > 59)
        return support::failure("the recording's clock is not a time of day");
    std::string text =
        "clock " + twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds) + "\n";
    std::size_t at = 3;
    while (at < packed.size()) {
        std::uint64_t frames = 0;
        int shift = 0;
        for (;;) {
            if (at == packed.size() || shift > 56)
                return support::failure("the recording is cut short or damaged");
            std::uint8_t byte = std::uint8_t(packed[at++]);
            frames |= std::uint64_t(byte & 0x7F) << shift;
            shift += 7;
            if ((byte & 0x80) == 0)
                break;
        }
        if (packed.size() - at < 2)
            return support::failure("the recording is cut short");
        std::uint16_t keys =
            std::uint16_t(std::uint8_t(packed[at]) | std::uint8_t(packed[at + 1]) << 8);
        at += 2;
        if (frames == 0 || frames > longestRun)
            return support::failure("the recording holds a run of " + std::to_string(frames) +
                                    " frames");
        if (keys & ~frontend::allKeys)
            return support::failure("the recording holds keys the DS does not have");
        std::string names = frontend::keyNames(keys);
        for (; frames > 0;) {
            std::uint64_t count = std::min(frames, frontend::maxScriptCount);
            text += keys == 0 ? "wait " : "hold " + names + " ";
            text += std::to_string(count) + "\n";
            frames -= count;
            if (text.size() > longestText)
                return support::failure("the recording is longer than any game");
        }
    }
    return text;
}

} // namespace libretro
