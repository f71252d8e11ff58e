#include "terminal/key_reader.h"

#include <algorithm>

#include "common/ds_keys.h"

namespace terminal {

namespace {

using Action = KeyEvent::Action;
using Kind = KeyEvent::Kind;

constexpr char escape = '\x1b';
constexpr char ctrlC = '\x03';
constexpr char ctrlZ = '\x1a';

// The kitty protocol's codes for keys with no character.
constexpr unsigned kittyEscape = 27;
constexpr unsigned kittyKeypadEnter = 57414;
constexpr unsigned kittyKeypad1 = 57400, kittyKeypad3 = 57402, kittyKeypad7 = 57406,
                   kittyKeypad9 = 57408;
constexpr unsigned kittyKeypadPageUp = 57421, kittyKeypadPageDown = 57422, kittyKeypadHome = 57423,
                   kittyKeypadEnd = 57424;
constexpr unsigned kittyCtrl = 4; // in the modifier bits, which are sent plus one

KeyEvent dsKey(std::uint16_t keys, Kind kind = Kind::press) {
    return {Action::dsKeys, keys, kind};
}

// A diagonal presses both directions at once, as a keypad's corners do: a typist cannot get two
// arrows into one read.
constexpr std::uint16_t upLeft = frontend::keyUp | frontend::keyLeft;
constexpr std::uint16_t upRight = frontend::keyUp | frontend::keyRight;
constexpr std::uint16_t downLeft = frontend::keyDown | frontend::keyLeft;
constexpr std::uint16_t downRight = frontend::keyDown | frontend::keyRight;

// The DS key, or the action, a character stands for; nullopt for one that does nothing.
std::optional<KeyEvent> forCharacter(unsigned character, bool ctrl) {
    if (ctrl && (character == 'c' || character == 'C'))
        return KeyEvent{Action::quit};
    if (ctrl && (character == 'z' || character == 'Z'))
        return KeyEvent{Action::suspend};
    switch (character) {
    case '\r':
    case '\n':
    case ' ':
    case kittyKeypadEnter:
        return dsKey(frontend::keyStart);
    case 0x7F:
    case 0x08:
        return dsKey(frontend::keySelect);
    // The keypad's corners: with Num Lock on, a terminal sends their digits.
    case '7':
    case kittyKeypad7:
    case kittyKeypadHome:
        return dsKey(upLeft);
    case '9':
    case kittyKeypad9:
    case kittyKeypadPageUp:
        return dsKey(upRight);
    case '1':
    case kittyKeypad1:
    case kittyKeypadEnd:
        return dsKey(downLeft);
    case '3':
    case kittyKeypad3:
    case kittyKeypadPageDown:
        return dsKey(downRight);
    case 'x':
    case 'X':
        return dsKey(frontend::keyA);
    case 'z':
    case 'Z':
        return dsKey(frontend::keyB);
    case 'a':
    case 'A':
        return dsKey(frontend::keyL);
    case 's':
    case 'S':
        return dsKey(frontend::keyR);
    case 'w':
    case 'W':
        return KeyEvent{Action::whereAmI};
    case 'f':
    case 'F':
        return KeyEvent{Action::showField};
    case '?':
    case 'h':
    case 'H':
        return KeyEvent{Action::keyHelp};
    case 'r':
    case 'R':
        return KeyEvent{Action::review};
    case 'q':
    case 'Q':
        return KeyEvent{Action::quit};
    case kittyEscape:
        return KeyEvent{Action::escape};
    case ctrlC:
        return KeyEvent{Action::quit};
    case ctrlZ:
        return KeyEvent{Action::suspend};
    default:
        return std::nullopt;
    }
}

std::uint16_t cursorKey(char final) {
    switch (final) {
    case 'A':
        return frontend::keyUp;
    case 'B':
        return frontend::keyDown;
    case 'C':
        return frontend::keyRight;
    case 'D':
        return frontend::keyLeft;
    case 'H': // Home (xterm's, in either cursor mode)
        return upLeft;
    case 'F': // End
        return downLeft;
    default:
        return 0;
    }
}

// The keys of "CSI n ~": Home and End as vt220 and the Linux console send them (1, 4) and as
// rxvt does (7, 8), Page Up and Page Down (5, 6).
std::uint16_t tildeKey(unsigned number) {
    switch (number) {
    case 1:
    case 7:
        return upLeft;
    case 4:
    case 8:
        return downLeft;
    case 5:
        return upRight;
    case 6:
        return downRight;
    default:
        return 0;
    }
}

// What follows SS3 in the keypad's application mode for its corners.
std::uint16_t applicationKeypad(char final) {
    switch (final) {
    case 'w':
        return upLeft;
    case 'y':
        return upRight;
    case 'q':
        return downLeft;
    case 's':
        return downRight;
    default:
        return 0;
    }
}

// One parameter of a CSI sequence, "a:b:c", as numbers; a missing one is 0.
std::vector<unsigned> subParameters(std::string_view field) {
    std::vector<unsigned> values{0};
    for (char c : field) {
        if (c == ':')
            values.push_back(0);
        else if (c >= '0' && c <= '9' && values.back() < 10'000'000)
            values.back() = values.back() * 10 + unsigned(c - '0');
    }
    return values;
}

std::vector<std::string_view> fields(std::string_view parameters) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= parameters.size(); ++i) {
        if (i == parameters.size() || parameters[i] == ';') {
            out.push_back(parameters.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// A complete CSI sequence: its parameter bytes and final byte.
std::optional<KeyEvent> forCsi(std::string_view parameters, char final) {
    if (!parameters.empty() && parameters[0] == '?') {
        if (final == 'u')
            return KeyEvent{Action::kittyAvailable};
        if (final == 'c') {
            std::vector<std::string_view> attributes = fields(parameters.substr(1));
            bool sixel =
                std::find(attributes.begin() + 1, attributes.end(), "4") != attributes.end();
            return KeyEvent{sixel ? Action::sixelGraphics : Action::deviceAttributes};
        }
        return std::nullopt;
    }
    // Other private parameters ('<' of SGR mouse reports, '>' and '=' of answers) are no keys.
    if (!parameters.empty() &&
        (parameters[0] == '<' || parameters[0] == '=' || parameters[0] == '>'))
        return std::nullopt;
    std::vector<std::string_view> parts = fields(parameters);
    // The second field is "modifiers:event"; the event is a press when absent.
    unsigned modifiers = 0;
    Kind kind = Kind::press;
    if (parts.size() >= 2) {
        std::vector<unsigned> second = subParameters(parts[1]);
        modifiers = second[0] > 0 ? second[0] - 1 : 0;
        if (second.size() >= 2 && second[1] == 2)
            kind = Kind::repeat;
        if (second.size() >= 2 && second[1] == 3)
            kind = Kind::release;
    }
    if (std::uint16_t key = cursorKey(final))
        return dsKey(key, kind);
    if (final == '~') {
        if (std::uint16_t key = tildeKey(subParameters(parts[0])[0]))
            return dsKey(key, kind);
        return std::nullopt;
    }
    if (final == 'u') {
        unsigned code = subParameters(parts[0])[0];
        std::optional<KeyEvent> event = forCharacter(code, (modifiers & kittyCtrl) != 0);
        if (!event)
            return std::nullopt;
        if (event->action != Action::dsKeys)
            return kind == Kind::press ? event : std::nullopt;
        event->kind = kind;
        return event;
    }
    return std::nullopt;
}

} // namespace

std::vector<KeyEvent> KeyReader::feed(std::string_view bytes, Clock::time_point now) {
    std::size_t held = pending_.size();
    pending_ += bytes;
    std::vector<KeyEvent> events;
    parse(events, false);
    // What is left over started in these bytes unless it is all that was held back before.
    if (held == 0 || pending_.size() != held + bytes.size())
        pendingSince_ = now;
    return events;
}

std::optional<KeyReader::Clock::time_point> KeyReader::deadline() const {
    if (pending_.empty())
        return std::nullopt;
    return pendingSince_ + escWait;
}

std::vector<KeyEvent> KeyReader::expire(Clock::time_point now) {
    std::vector<KeyEvent> events;
    if (!pending_.empty() && now >= pendingSince_ + escWait)
        parse(events, true);
    return events;
}

void KeyReader::parse(std::vector<KeyEvent>& events, bool final) {
    std::size_t at = 0;
    auto emit = [this, &events](std::optional<KeyEvent> event) {
        if (!event)
            return;
        // Only the answer to our query counts, and only once: it comes before the device
        // attributes' answer, which every terminal gives. A late or stray one is ignored.
        Action action = event->action;
        bool attributes = action == Action::deviceAttributes || action == Action::sixelGraphics;
        if ((action == Action::kittyAvailable || action == Action::kittyGraphics || attributes) &&
            attributesSeen_)
            return;
        if (action == Action::kittyAvailable && !awaitingKittyAnswer_)
            return;
        if (action == Action::kittyAvailable || attributes)
            awaitingKittyAnswer_ = false;
        attributesSeen_ = attributesSeen_ || attributes;
        if (event->action != Action::deviceAttributes)
            events.push_back(*event);
    };
    while (at < pending_.size()) {
        char byte = pending_[at];
        if (byte != escape) {
            emit(forCharacter((unsigned char)byte, false));
            ++at;
            continue;
        }
        if (at + 1 == pending_.size()) {
            if (!final)
                break; // an Esc, or the start of a sequence still on its way
            emit(KeyEvent{Action::escape});
            ++at;
            continue;
        }
        char introducer = pending_[at + 1];
        if (introducer == '[') {
            // Parameter and intermediate bytes (0x20 to 0x3F), then the final byte.
            std::size_t end = at + 2;
            while (end < pending_.size() && pending_[end] >= 0x20 && pending_[end] <= 0x3F)
                ++end;
            if (end == pending_.size()) {
                if (!final)
                    break;
                at = end; // never finished: dropped
                continue;
            }
            char last = pending_[end];
            if (last < 0x40 || last > 0x7E) {
                at = end; // broken off by another byte, an Esc or a control: that byte is read anew
                continue;
            }
            std::string_view parameters = std::string_view(pending_).substr(at + 2, end - at - 2);
            if (parameters.empty() && last == 'M') {
                // An X10 mouse report: three bytes of button and position, of any value.
                if (end + 3 >= pending_.size()) {
                    if (!final)
                        break;
                    at = pending_.size();
                    continue;
                }
                at = end + 4;
                continue;
            }
            emit(forCsi(parameters, last));
            at = end + 1;
        } else if (introducer == 'O') {
            if (at + 2 == pending_.size()) {
                if (!final)
                    break;
                at += 2;
                continue;
            }
            char key = pending_[at + 2];
            if (std::uint16_t direction = cursorKey(key))
                emit(dsKey(direction));
            else if (std::uint16_t corner = applicationKeypad(key))
                emit(dsKey(corner));
            else if (key == 'M')
                emit(dsKey(frontend::keyStart));
            at += 3;
        } else if (introducer == ']' || introducer == 'P' || introducer == '_' ||
                   introducer == '^' || introducer == 'X') {
            // A string (OSC, DCS, APC, PM, SOS): an answer, never a key. It ends at BEL or at
            // the string terminator, Esc then backslash.
            std::size_t end = at + 2;
            while (end < pending_.size() && pending_[end] != '\a' &&
                   !(pending_[end] == escape && end + 1 < pending_.size() &&
                     pending_[end + 1] == '\\'))
                ++end;
            if (end == pending_.size()) {
                if (!final)
                    break;
                at = pending_.size(); // never finished: dropped
                continue;
            }
            std::string_view body = std::string_view(pending_).substr(at + 1, end - at - 1);
            // The graphics query's answer: "_Gi=31;OK" (an error says what failed instead).
            if (body.substr(0, 2) == "_G" && body.find(";OK") != std::string_view::npos)
                emit(KeyEvent{Action::kittyGraphics});
            at = end + (pending_[end] == '\a' ? 1 : 2);
        } else {
            // Esc then anything else (Esc pressed twice, or Alt with a key): the Esc is a key.
            emit(KeyEvent{Action::escape});
            ++at;
        }
    }
    pending_.erase(0, at);
}

} // namespace terminal
