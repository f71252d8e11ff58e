#include "libretro/save_state.h"

namespace libretro {

namespace {

constexpr std::string_view magic = "ZQSTATE\n";

class Writer {
  public:
    void bytes(std::string_view text) { out_ += text; }
    void number(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            out_ += char(value >> (8 * i) & 0xFF);
    }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool bytes(std::size_t count, std::string_view& out) {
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
        return std::uint64_t(out) == value;
    }
    bool flag(bool& out) {
        std::uint8_t value = 0;
        if (!number(value, 1) || value > 1)
            return false;
        out = value == 1;
        return true;
    }
    // The frontend may hand back a state in a larger buffer than it was made in, zeros after it.
    bool atEnd() const { return in_.substr(at_).find_first_not_of('\0') == std::string_view::npos; }

  private:
    std::string_view in_;
    std::size_t at_ = 0;
};

} // namespace

std::string encodeSaveState(const SavedGame& game) {
    Writer out;
    out.bytes(magic);
    out.number(saveStateVersion, 4);
    out.number(game.frames, 8);
    out.number(game.pending.waiting, 1);
    out.number(game.pending.keys, 2);
    out.number(game.pending.frame, 8);
    out.number(game.latch.held, 2);
    out.number(game.latch.pressed, 2);
    out.number(game.latch.shown, 2);
    out.number(game.latch.readFrame, 8);
    out.number(game.latch.readOnce, 1);
    out.number(game.repeat.enabled, 1);
    out.number(game.repeat.held, 2);
    out.number(game.repeat.nextRepeat, 8);
    out.number(game.repeat.letGo, 1);
    out.number(game.repeat.letGoFrame, 8);
    out.number(game.recording.size(), 8);
    out.bytes(game.recording);
    return out.take();
}

std::optional<SavedGame> decodeSaveState(std::string_view bytes, std::string& error) {
    Reader in(bytes);
    std::string_view head;
    if (!in.bytes(magic.size(), head) || head != magic) {
        error = "not a save state of this game";
        return std::nullopt;
    }
    std::uint32_t version = 0;
    if (!in.number(version, 4)) {
        error = "the save state is cut short";
        return std::nullopt;
    }
    if (version != saveStateVersion) {
        error = "a save state of format " + std::to_string(version) + "; this core reads format " +
                std::to_string(saveStateVersion);
        return std::nullopt;
    }
    SavedGame game;
    std::uint64_t textSize = 0;
    std::string_view text;
    bool whole = in.number(game.frames, 8) && in.flag(game.pending.waiting) &&
                 in.number(game.pending.keys, 2) && in.number(game.pending.frame, 8) &&
                 in.number(game.latch.held, 2) && in.number(game.latch.pressed, 2) &&
                 in.number(game.latch.shown, 2) && in.number(game.latch.readFrame, 8) &&
                 in.flag(game.latch.readOnce) && in.flag(game.repeat.enabled) &&
                 in.number(game.repeat.held, 2) && in.number(game.repeat.nextRepeat, 8) &&
                 in.flag(game.repeat.letGo) && in.number(game.repeat.letGoFrame, 8) &&
                 in.number(textSize, 8) && in.bytes(textSize, text) && in.atEnd();
    if (!whole) {
        error = "the save state is damaged or cut short";
        return std::nullopt;
    }
    game.recording = text;
    return game;
}

} // namespace libretro
