#include "support/message_text.h"

namespace support {

namespace {

// The length of the well-formed UTF-8 character at the start of `text`, 0 if it is none.
std::size_t utf8Length(std::string_view text) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(0);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead > 0xF4 || length == 0 || text.size() < length)
        return 0;
    for (std::size_t at = 1; at < length; ++at)
        if ((byte(at) & 0xC0) != 0x80)
            return 0;
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    unsigned char second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// The bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069):
// invisible, they would show the rest of the line in another order than it was written.
bool reordersText(std::string_view character) {
    if (character.size() != 3 || static_cast<unsigned char>(character[0]) != 0xE2)
        return false;
    auto second = static_cast<unsigned char>(character[1]);
    auto third = static_cast<unsigned char>(character[2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

} // namespace

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out += byte < 0x20 || byte == 0x7F ? '?' : char(byte);
            ++at;
            continue;
        }
        std::size_t length = utf8Length(text.substr(at));
        // C1 controls (U+0080 to U+009F, C2 80 to C2 9F) drive terminals as C0 ones do; a
        // stray byte may be read as one.
        bool control =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || control || reordersText(text.substr(at, length))) {
            out += '?';
            at += length == 0 ? 1 : length;
            continue;
        }
        out += text.substr(at, length);
        at += length;
    }
    return out;
}

std::string cutArgument(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    std::size_t end = limit;
    // Back off to the first byte of a UTF-8 sequence (continuation bytes are 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "...";
}

std::string quotedArgument(std::string_view text, std::size_t limit) {
    return "'" + oneLine(cutArgument(text, limit)) + "'";
}

} // namespace support
