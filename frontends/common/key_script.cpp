#include "key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "clock_setting.h"
#include "ds_keys.h"

namespace frontend {

namespace {

constexpr std::uint64_t tapDownFrames = 4;
constexpr std::uint64_t tapUpFrames = 4;

// Listed as a refusal names them.
constexpr std::string_view knownKeys = " (keys: start select a b l r up down left right)";
// In the order recordings write them: "up+right", "start+a".
constexpr std::array<std::uint16_t, 10> writtenOrder{
    keyStart, keySelect, keyA, keyB, keyL, keyR, keyUp, keyDown, keyLeft, keyRight};

struct Token {
    std::string_view text;
    std::size_t line;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (isSpace(c)) {
            line += c == '\n';
            ++i;
        } else {
            std::size_t start = i;
            while (i < text.size() && text[i] != '#' && !isSpace(text[i]))
                ++i;
            tokens.push_back({text.substr(start, i - start), line});
        }
    }
    return tokens;
}

// Key names and words are taken in any case: "Start", "START" and "start" are one key.
bool sameWord(std::string_view written, std::string_view name) {
    return std::equal(written.begin(), written.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == b; });
}

std::string quoted(std::string_view token) {
    std::string out = "'";
    for (char c : token.substr(0, 40))
        out += (c >= 32 && c < 127) ? c : '?';
    return out + (token.size() > 40 ? "...'" : "'");
}

ParsedScript failure(const Token& token, std::string message) {
    return {std::nullopt, std::nullopt, std::move(message), token.line};
}

} // namespace

void KeyScript::append(const KeySpan& span) {
    if (span.frames == 0)
        return;
    starts_.push_back(total_);
    spans_.push_back(span);
    total_ += span.frames;
}

std::uint16_t KeyScript::keysAt(std::uint64_t frame) const {
    if (frame >= total_)
        return 0;
    std::size_t index =
        std::size_t(std::upper_bound(starts_.begin(), starts_.end(), frame) - starts_.begin()) - 1;
    const KeySpan& span = spans_[index];
    return (frame - starts_[index]) % span.cycle < span.downFrames ? span.keys : 0;
}

std::string keyNames(std::uint16_t keys) {
    std::string names;
    for (std::uint16_t bit : writtenOrder)
        if (keys & bit) {
            auto named = std::find_if(dsKeys.begin(), dsKeys.end(),
                                      [&](const NamedKey& entry) { return entry.bit == bit; });
            names += (names.empty() ? "" : "+") + std::string(named->name);
        }
    return names;
}

std::optional<std::uint16_t> parseKeys(std::string_view combination) {
    std::uint16_t keys = 0;
    while (true) {
        std::size_t plus = combination.find('+');
        std::string_view name = combination.substr(0, plus);
        auto known = std::find_if(dsKeys.begin(), dsKeys.end(), [&](const NamedKey& entry) {
            return sameWord(name, entry.name);
        });
        if (known == dsKeys.end())
            return std::nullopt;
        keys = std::uint16_t(keys | known->bit);
        if (plus == std::string_view::npos)
            return keys;
        combination.remove_prefix(plus + 1);
    }
}

std::optional<std::uint64_t> parseCount(std::string_view text) {
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value > maxScriptCount)
        return std::nullopt;
    return value;
}

ParsedScript parseKeyScript(std::string_view text) {
    std::vector<Token> tokens = tokenize(text);
    KeyScript script;
    std::optional<host::ClockTime> clock;
    bool keysSeen = false;
    const std::string countRule =
        " (a whole number from 0 to " + std::to_string(maxScriptCount) + ")";
    const std::string tooLong =
        "the key script is too long: more than " + std::to_string(maxScriptCount) + " frames";
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        // The operands a word needs; the word itself is named when the script ends first.
        auto operand = [&](std::size_t n) -> const Token* {
            return i + n < tokens.size() ? &tokens[i + n] : nullptr;
        };
        if (sameWord(token.text, "clock")) {
            if (keysSeen)
                return failure(token, "a clock line must come before the first key or wait");
            if (clock)
                return failure(token, "a second clock line");
            const Token* value = operand(1);
            if (!value)
                return failure(token, "'clock' needs a time of day, HH:MM:SS");
            clock = parseClock(value->text);
            if (!clock)
                return failure(*value, "bad clock " + quoted(value->text) +
                                           " after 'clock' (HH:MM:SS from 00:00:00 to 23:59:59)");
            i += 1;
            continue;
        }
        keysSeen = true;
        if (sameWord(token.text, "wait")) {
            const Token* count = operand(1);
            if (!count)
                return failure(token, "'wait' needs a number of frames");
            auto frames = parseCount(count->text);
            if (!frames)
                return failure(*count, "bad frame count " + quoted(count->text) + " after 'wait'" +
                                           countRule);
            script.append(*frames, 0);
            i += 1;
        } else if (sameWord(token.text, "hold")) {
            const Token* names = operand(1);
            const Token* count = operand(2);
            if (!names || !count)
                return failure(token, "'hold' needs keys and a number of frames");
            auto keys = parseKeys(names->text);
            if (!keys)
                return failure(*names, "unknown key name in " + quoted(names->text) +
                                           std::string(knownKeys));
            auto frames = parseCount(count->text);
            if (!frames)
                return failure(*count, "bad frame count " + quoted(count->text) + " after 'hold'" +
                                           countRule);
            script.append(*frames, *keys);
            i += 2;
        } else {
            std::size_t star = token.text.find('*');
            std::uint64_t repeats = 1;
            if (star != std::string_view::npos) {
                auto count = parseCount(token.text.substr(star + 1));
                if (!count)
                    return failure(token, "bad repeat count in " + quoted(token.text) + countRule);
                repeats = *count;
            }
            auto keys = parseKeys(token.text.substr(0, star));
            if (!keys)
                return failure(token, "unknown key name in " + quoted(token.text) +
                                          std::string(knownKeys));
            constexpr std::uint64_t cycle = tapDownFrames + tapUpFrames;
            if (repeats > maxScriptCount / cycle)
                return failure(token, tooLong);
            script.append({repeats * cycle, *keys, tapDownFrames, cycle});
        }
        if (script.frames() > maxScriptCount)
            return failure(token, tooLong);
    }
    return {std::move(script), clock, {}, 0};
}

} // namespace frontend
