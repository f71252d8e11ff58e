#include "libretro/save_state.h"

#include <cstdio>

#include "common/ds_keys.h"
#include "common/key_script.h"
#include "libretro/recording_pack.h"

namespace libretro {

namespace {

constexpr std::string_view magic = "ZQSTATE\n";
constexpr std::size_t fieldsSize = 54; // codeFields' numbers and flags, before the recording

// Writer and Reader have the same calls, so that one list of a state's fields (codeFields)
// serves both ways.
class Writer {
  public:
    void bytes(std::string_view text) { out_ += text; }
    // Lowest byte first, whatever the machine's own order: 0x0102 in two bytes is written as 02
    // 01. It returns true only to match the Reader's call.
    bool number(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            out_ += char(value >> (8 * i) & 0xFF);
        return true;
    }
    bool flag(bool value) { return number(value ? 1 : 0, 1); }
    // Its length, then its bytes.
    bool text(std::string_view value) {
        number(value.size(), 8);
        bytes(value);
        return true;
    }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool bytes(std::size_t count, std::string_view& out) {
        // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + count could with
        // a huge length from a damaged state.
        if (in_.size() - at_ < count)
            return false;
        out = in_.substr(at_, count);
        at_ += count;
        return true;
    }
    template <typename T> bool number(T& out, int width) {
        std::string_view raw;
        if (!bytes(width, raw))
            return false;
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = value << 8 | std::uint8_t(raw[i]);
        out = T(value);
        // Fails if the value read does not fit in T.
        return std::uint64_t(out) == value;
    }
    bool flag(bool& out) {
        std::uint8_t value = 0;
        // Only 0 and 1 are ever written, so any other value means damage.
        if (!number(value, 1) || value > 1)
            return false;
        out = value == 1;
        return true;
    }
    bool text(std::string& out) {
        std::uint64_t size = 0;
        std::string_view raw;
        if (!number(size, 8) || !bytes(size, raw))
            return false;
        out = raw;
        return true;
    }
    // The frontend may hand back a state in a larger buffer than it was made in, zeros after it.
    bool atEnd() const { return in_.substr(at_).find_first_not_of('\0') == std::string_view::npos; }

  private:
    std::string_view in_;
    std::size_t at_ = 0;
};

// What follows the version, in order: `Game` is const for writing.
template <typename Coder, typename Game> bool codeFields(Coder& code, Game& game) {
    return code.number(game.frames, 8) && code.flag(game.pending.waiting) &&
           code.number(game.pending.keys, 2) && code.number(game.pending.frame, 8) &&
           code.number(game.latch.held, 2) && code.number(game.latch.pressed, 2) &&
           code.number(game.latch.shown, 2) && code.number(game.latch.readFrame, 8) &&
           code.flag(game.latch.readOnce) && code.flag(game.repeat.enabled) &&
           code.number(game.repeat.held, 2) && code.number(game.repeat.nextRepeat, 8) &&
           code.flag(game.repeat.letGo) && code.number(game.repeat.letGoFrame, 8);
}

std::string hex(std::uint16_t keys) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%X", unsigned(keys));
    return text;
}

// What the state says held against what it carries: keys the DS has, and no more frames than
// its recording gives the keys of, so that a load replays no more than the recording holds.
support::Result<void> checkCounts(const SavedGame& game) {
    for (std::uint16_t keys : {game.pending.keys, game.latch.held, game.latch.pressed,
                               game.latch.shown, game.repeat.held})
        if (keys & ~frontend::allKeys)
            return support::failure("the save state holds keys the DS does not have (" + hex(keys) +
                                    ")");
    frontend::ParsedScript parsed = frontend::parseKeyScript(game.recording);
    if (!parsed.script)
        return support::failure("the save state's game cannot be replayed: " + parsed.error +
                                " (line " + std::to_string(parsed.errorLine) + ")");
    if (!parsed.clock)
        return support::failure("the save state's game has no clock line");
    std::uint64_t recorded = parsed.script->frames();
    if (game.frames > recorded && game.frames - recorded > framesPastRecording)
        return support::failure("the save state is at frame " + std::to_string(game.frames) +
                                ", but its recording holds only " + std::to_string(recorded) +
                                " frames");
    return {};
}

} // namespace

std::string encodeSaveStateHead(const SavedGame& game, std::string_view packedRecording,
                                std::uint64_t instantSize) {
    Writer out;
    out.bytes(magic);
    out.number(saveStateVersion, 4);
    codeFields(out, game);
    out.text(packedRecording);
    out.number(instantSize, 8);
    return out.take();
}

std::size_t saveStateHeadSize(std::size_t packedRecordingSize) {
    return magic.size() + 4 + fieldsSize + 8 + packedRecordingSize + 8;
}

std::string encodeSaveState(const SavedGame& game, std::string_view packedRecording) {
    return encodeSaveStateHead(game, packedRecording, game.instant.size()) + game.instant;
}

std::string encodeSaveState(const SavedGame& game) {
    support::Result<std::string> packed = packRecording(game.recording);
    return encodeSaveState(game, packed ? *packed : std::string());
}

std::size_t saveStateSize(std::size_t instantSize) {
    return saveStateHeadSize(recordingRoom) + instantSize;
}

std::string_view instantPart(std::string_view bytes) {
    Reader in(bytes);
    std::string_view head, skipped;
    std::uint32_t version = 0;
    SavedGame fields;
    std::uint64_t size = 0;
    // The fields before the recording, read as they are; the recording passed over unread.
    if (!in.bytes(magic.size(), head) || head != magic || !in.number(version, 4) ||
        version != saveStateVersion || !codeFields(in, fields) || !in.number(size, 8) ||
        !in.bytes(size, skipped) || !in.number(size, 8) || !in.bytes(size, head))
        return {};
    return head;
}

support::Result<SavedGame> decodeSaveState(std::string_view bytes) {
    Reader in(bytes);
    std::string_view head;
    if (!in.bytes(magic.size(), head) || head != magic)
        return support::failure("not a save state of this game");
    std::uint32_t version = 0;
    if (!in.number(version, 4))
        return support::failure("the save state is cut short");
    if (version < 1 || version > saveStateVersion)
        return support::failure("a save state of format " + std::to_string(version) +
                                "; this core reads formats 1 to " +
                                std::to_string(saveStateVersion));
    SavedGame game;
    std::string recording;
    bool whole = codeFields(in, game) && in.text(recording) &&
                 (version == 1 || in.text(game.instant)) && in.atEnd();
    if (!whole)
        return support::failure("the save state is damaged or cut short");
    if (version < 3) {
        game.recording = std::move(recording);
    } else if (recording.empty()) {
        return support::failure("its game outgrew the room a state has for its recording, so it "
                                "loads only in the session that saved it");
    } else {
        support::Result<std::string> text = unpackRecording(recording);
        if (!text)
            return support::failure("the save state's game cannot be replayed: " + text.error());
        game.recording = std::move(*text);
    }
    if (support::Result<void> counts = checkCounts(game); !counts)
        return counts.failure();
    return game;
}

} // namespace libretro
