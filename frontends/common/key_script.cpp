#include "key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "ds_keys.h"

namespace frontend {

namespace {

constexpr std::uint64_t tapDownFrames = 4;
constexpr std::uint64_t tapUpFrames = 4;

// Listed as a refusal names them.
constexpr std::string_view knownKeys = " (keys: start select a b l r up down left right)";

std::vector<std::string_view> tokenize(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else {
            std::size_t start = i;
            while (i < text.size() && text[i] != '#' && text[i] != ' ' && text[i] != '\t' &&
                   text[i] != '\n' && text[i] != '\r' && text[i] != '\f' && text[i] != '\v')
                ++i;
            tokens.push_back(text.substr(start, i - start));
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

ParsedScript failure(std::string message) {
    return {std::nullopt, std::move(message)};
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
    std::vector<std::string_view> tokens = tokenize(text);
    KeyScript script;
    const std::string countRule =
        " (a whole number from 0 to " + std::to_string(maxScriptCount) + ")";
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string_view token = tokens[i];
        if (sameWord(token, "wait")) {
            if (i + 1 >= tokens.size())
                return failure("'wait' needs a number of frames");
            auto frames = parseCount(tokens[++i]);
            if (!frames)
                return failure("bad frame count " + quoted(tokens[i]) + " after 'wait'" +
                               countRule);
            script.append(*frames, 0);
        } else if (sameWord(token, "hold")) {
            if (i + 2 >= tokens.size())
                return failure("'hold' needs keys and a number of frames");
            auto keys = parseKeys(tokens[++i]);
            if (!keys)
                return failure("unknown key name in " + quoted(tokens[i]) + std::string(knownKeys));
            auto frames = parseCount(tokens[++i]);
            if (!frames)
                return failure("bad frame count " + quoted(tokens[i]) + " after 'hold'" +
                               countRule);
            script.append(*frames, *keys);
        } else {
            std::size_t star = token.find('*');
            std::uint64_t repeats = 1;
            if (star != std::string_view::npos) {
                auto count = parseCount(token.substr(star + 1));
                if (!count)
                    return failure("bad repeat count in " + quoted(token) + countRule);
                repeats = *count;
            }
            auto keys = parseKeys(token.substr(0, star));
            if (!keys)
                return failure("unknown key name in " + quoted(token) + std::string(knownKeys));
            constexpr std::uint64_t cycle = tapDownFrames + tapUpFrames;
            if (repeats > maxScriptCount / cycle)
                return failure("the key script is too long: more than " +
                               std::to_string(maxScriptCount) + " frames");
            script.append({repeats * cycle, *keys, tapDownFrames, cycle});
        }
        if (script.frames() > maxScriptCount)
            return failure("the key script is too long: more than " +
                           std::to_string(maxScriptCount) + " frames");
    }
    return {std::move(script), {}};
}

} // namespace frontend
