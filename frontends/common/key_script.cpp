#include "common/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "common/clock_setting.h"
#include "common/ds_keys.h"
#include "support/message_text.h"

namespace frontend {

namespace {

support::Failure readFailure(const std::string& path, const std::string& what, int errorNumber) {
    return support::failure("cannot read " + what + " file " + support::quotedArgument(path) +
                            ": " + std::strerror(errorNumber));
}

constexpr std::uint64_t tapDownFrames = 4;
constexpr std::uint64_t tapUpFrames = 4;

// Listed as a refusal names them.
constexpr std::string_view knownKeys = " (keys: start select a b l r up down left right)";
// In the order recordings write them: "up+right", "start+a".
constexpr std::array<std::uint16_t, dsKeys.size()> writtenOrder{
    keyStart, keySelect, keyA, keyB, keyL, keyR, keyUp, keyDown, keyLeft, keyRight};

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Key names and words are taken in any case: "Start", "START" and "start" are one key.
bool sameWord(std::string_view written, std::string_view name) {
    // Only the written side is lowered, so name must be lower case already. The cast matters
    // because tolower is undefined for negative char values.
    return std::equal(written.begin(), written.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == b; });
}

std::string quoted(std::string_view token) {
    std::string out = "'";
    // Keeps a message short and printable whatever the script holds: 40 bytes at most, with
    // control and non-ASCII bytes shown as question marks.
    for (char c : token.substr(0, 40))
        out += (c >= 32 && c < 127) ? c : '?';
    return out + (token.size() > 40 ? "...'" : "'");
}

} // namespace

void KeyScript::store(std::uint64_t frames, std::uint16_t keys, std::uint8_t downFrames,
                      std::uint8_t cycle) {
    if (frames == 0)
        return;
    // Lengthens the last span where it is the same, in pieces a span's count holds.
    if (!stored_.empty()) {
        // A repeating span can grow only if it ends on a whole cycle. After 12 frames of an
        // 8-frame cycle, added frames would start at position 4, in the up part, instead of with
        // the keys down.
        Stored& last = stored_.back();
        bool same = last.keys == keys && last.cycle == cycle && last.downFrames == downFrames &&
                    (cycle == 0 || last.frames % cycle == 0);
        // Room is rounded down to whole cycles, so a span filled to its limit still ends between
        // two cycles and the rest can start a new span in phase.
        std::uint64_t room = UINT32_MAX - last.frames;
        if (cycle != 0)
            room -= room % cycle;
        if (same && room > 0) {
            std::uint64_t taken = std::min(room, frames);
            last.frames += std::uint32_t(taken);
            total_ += taken;
            frames -= taken;
        }
    }
    while (frames > 0) {
        // The largest piece is 4294967040 frames, a multiple of 256, so a very long run of 8-frame
        // taps is cut between two taps.
        std::uint64_t piece = std::min<std::uint64_t>(frames, UINT32_MAX - UINT32_MAX % 256);
        // Each span starts at the running total, which keeps stored_ sorted and without gaps;
        // keysAt relies on both.
        stored_.push_back({total_, std::uint32_t(piece), keys, downFrames, cycle});
        total_ += piece;
        frames -= piece;
    }
}

void KeyScript::append(const KeySpan& span) {
    if (span.frames == 0 || span.cycle == 0)
        return;
    // Keys that never go up, or never go down, need no cycle. They are stored with cycle 0, and
    // with no keys when never down, so that equal stretches merge however they were described.
    if (span.downFrames >= span.cycle || span.downFrames == 0) {
        store(span.frames, span.downFrames > 0 ? span.keys : 0, 0, 0); // down or up throughout
    } else if (span.cycle <= UINT8_MAX) {
        // downFrames is below cycle here, so both fit in a byte.
        store(span.frames, span.keys, std::uint8_t(span.downFrames), std::uint8_t(span.cycle));
    } else if (span.cycle >= span.frames) {
        // With 300 frames, a cycle of 400 and 350 down, this stores 300 frames down and the next
        // call gets 0, which store ignores.
        store(std::min(span.downFrames, span.frames), span.keys, 0, 0); // one cycle, cut short
        store(span.frames - std::min(span.downFrames, span.frames), 0, 0, 0);
    } else {
        // A longer cycle than scripts make: cycle by cycle, down then up.
        for (std::uint64_t done = 0; done < span.frames; done += span.cycle) {
            // The last cycle may be partial: 700 frames with a cycle of 300 and 200 down give 200
            // down and 100 up twice, then 100 down.
            std::uint64_t cycle = std::min(span.cycle, span.frames - done);
            std::uint64_t down = std::min(span.downFrames, cycle);
            store(down, span.keys, 0, 0);
            store(cycle - down, 0, 0, 0);
        }
    }
}

std::uint16_t KeyScript::keysAt(std::uint64_t frame) const {
    if (frame >= total_)
        return 0;
    // Finds the first span that starts after the frame; the one before it holds the frame. Since
    // frame is below total_, stored_ is not empty and its first span starts at 0, so stepping back
    // is valid.
    auto after =
        std::upper_bound(stored_.begin(), stored_.end(), frame,
                         [](std::uint64_t at, const Stored& span) { return at < span.start; });
    const Stored& span = *(after - 1);
    // For taps starting at frame 30, frame 41 is at position 11 % 8 = 3 and down, while frame 42
    // is at position 4 and up.
    return span.cycle == 0 || (frame - span.start) % span.cycle < span.downFrames ? span.keys : 0;
}

std::vector<KeySpan> KeyScript::spans() const {
    std::vector<KeySpan> spans;
    spans.reserve(stored_.size());
    // A span stored with cycle 0 is given back as one cycle as long as itself, down throughout,
    // which append stores as cycle 0 again.
    for (const Stored& span : stored_)
        spans.push_back({span.frames, span.keys, span.cycle == 0 ? span.frames : span.downFrames,
                         span.cycle == 0 ? span.frames : span.cycle});
    return spans;
}

std::string keyNames(std::uint16_t keys) {
    std::string names;
    for (std::uint16_t bit : writtenOrder)
        if (keys & bit)
            names += (names.empty() ? "" : "+") + std::string(dsKeys[keyIndex(bit)].name);
    return names;
}

std::optional<std::uint16_t> parseKeys(std::string_view combination) {
    std::uint16_t keys = 0;
    while (true) {
        std::size_t plus = combination.find('+');
        // Without a plus sign the length is npos, so substr takes all that is left as the last
        // name.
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
    // Twelve digits cannot overflow 64 bits, so the range can be tested once after the loop.
    // Leading zeros count towards the twelve.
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

// Returns false so that callers can pass the refusal straight up. The message must not be empty,
// since a non-empty error_ is what marks the script as refused.
bool KeyScriptReader::refuse(std::size_t line, std::string message) {
    error_ = std::move(message);
    errorLine_ = line;
    return false;
}

bool KeyScriptReader::append(const KeySpan& span, std::size_t line) {
    // Only a total past what a frame counter holds is refused; no game comes near it.
    if (span.frames > UINT64_MAX - script_.frames())
        return refuse(line, "the key script is too long: more frames than can be counted");
    script_.append(span);
    return true;
}

bool KeyScriptReader::takeWord() {
    // This is a view into word_, so word_ must stay untouched until takeWord returns; scan clears
    // it afterwards.
    const std::string_view word = word_;
    const std::size_t line = wordLine_;
    const std::string countRule =
        " (a whole number from 0 to " + std::to_string(maxScriptCount) + ")";
    // A pending operand is taken before any command is recognised, so in "hold clock 5" the word
    // clock is read as a key name and refused as one.
    switch (expecting_) {
    case Expecting::clockTime:
        expecting_ = Expecting::word;
        clock_ = parseClock(word);
        if (!clock_)
            return refuse(line, "bad clock " + quoted(word) +
                                    " after 'clock' (HH:MM:SS from 00:00:00 to 23:59:59)");
        return true;
    case Expecting::waitCount: {
        expecting_ = Expecting::word;
        auto frames = parseCount(word);
        if (!frames)
            return refuse(line, "bad frame count " + quoted(word) + " after 'wait'" + countRule);
        return append({*frames, 0, *frames, *frames}, line);
    }
    case Expecting::holdKeys:
        // Copied, because word_ is cleared before the count arrives.
        holdKeys_ = word;
        holdKeysLine_ = line;
        expecting_ = Expecting::holdCount;
        return true;
    case Expecting::holdCount: {
        expecting_ = Expecting::word;
        auto keys = parseKeys(holdKeys_);
        if (!keys)
            return refuse(holdKeysLine_,
                          "unknown key name in " + quoted(holdKeys_) + std::string(knownKeys));
        auto frames = parseCount(word);
        if (!frames)
            return refuse(line, "bad frame count " + quoted(word) + " after 'hold'" + countRule);
        return append({*frames, *keys, *frames, *frames}, line);
    }
    case Expecting::word:
        break;
    }
    if (sameWord(word, "clock")) {
        if (keysSeen_)
            return refuse(line, "a clock line must come before the first key or wait");
        if (clock_)
            return refuse(line, "a second clock line");
        expecting_ = Expecting::clockTime;
        commandLine_ = line;
        return true;
    }
    // Set before the word is checked further, so anything but a clock line closes the place where
    // a clock may stand.
    keysSeen_ = true;
    if (sameWord(word, "wait") || sameWord(word, "hold")) {
        expecting_ = sameWord(word, "wait") ? Expecting::waitCount : Expecting::holdKeys;
        commandLine_ = line;
        return true;
    }
    // For "right*5" the count is 5 and the keys are "right", giving 40 frames. A count of 0 adds
    // no frames, though the key name is still checked.
    std::size_t star = word.find('*');
    std::uint64_t repeats = 1;
    if (star != std::string_view::npos) {
        auto count = parseCount(word.substr(star + 1));
        if (!count)
            return refuse(line, "bad repeat count in " + quoted(word) + countRule);
        repeats = *count;
    }
    auto keys = parseKeys(word.substr(0, star));
    if (!keys)
        return refuse(line, "unknown key name in " + quoted(word) + std::string(knownKeys));
    constexpr std::uint64_t cycle = tapDownFrames + tapUpFrames;
    return append({repeats * cycle, *keys, tapDownFrames, cycle}, line);
}

// Word, comment and line state live in members, so a word or comment split between two pieces
// carries on in the next call.
bool KeyScriptReader::scan(std::string_view text) {
    for (char c : text) {
        if (inComment_) {
            if (c != '\n')
                continue;
            // The newline is not skipped: it falls through to the code below, which counts the
            // line.
            inComment_ = false;
        }
        // A '#' also ends a word, so "right#note" is a tap followed by a comment.
        if (c == '#' || isSpace(c)) {
            if (!word_.empty()) {
                if (!takeWord())
                    return false;
                word_.clear();
            }
            inComment_ = c == '#';
            line_ += c == '\n';
            continue;
        }
        if (word_.empty())
            wordLine_ = line_;
        if (word_.size() == maxScriptWordBytes) {
            word_ += c;
            return refuse(wordLine_, "a word of more than " + std::to_string(maxScriptWordBytes) +
                                         " characters: " + quoted(word_));
        }
        word_ += c;
    }
    return true;
}

bool KeyScriptReader::read(std::string_view piece) {
    if (!error_.empty())
        return false;
    if (!headTaken_) {
        // Takes just enough bytes to fill head_ to three, even when they arrive one at a time.
        std::size_t wanted = std::min(piece.size(), byteOrderMark.size() - head_.size());
        head_.append(piece.substr(0, wanted));
        piece.remove_prefix(wanted);
        if (head_.size() < byteOrderMark.size() && byteOrderMark.starts_with(head_))
            return true; // perhaps a mark still: wait for its next byte
        headTaken_ = true;
        // Bytes that turn out not to be a mark are script text and must be scanned before the rest
        // of the piece to keep their order.
        if (head_ != byteOrderMark && !scan(head_))
            return false;
    }
    return scan(piece);
}

ParsedScript KeyScriptReader::finish() {
    // The text ended while its few bytes could still have begun a mark, so they are scanned now as
    // ordinary text.
    if (error_.empty() && !headTaken_) {
        headTaken_ = true;
        scan(head_);
    }
    // A last word with no blank after it is still pending. It must be taken before expecting_ is
    // examined, as it may be the operand: the 30 of a final "wait 30".
    if (error_.empty() && !word_.empty() && takeWord())
        word_.clear();
    if (error_.empty()) {
        switch (expecting_) {
        case Expecting::word:
            break;
        case Expecting::clockTime:
            refuse(commandLine_, "'clock' needs a time of day, HH:MM:SS");
            break;
        case Expecting::waitCount:
            refuse(commandLine_, "'wait' needs a number of frames");
            break;
        case Expecting::holdKeys:
        case Expecting::holdCount:
            refuse(commandLine_, "'hold' needs keys and a number of frames");
            break;
        }
    }
    if (!error_.empty())
        return {std::nullopt, std::nullopt, error_, errorLine_};
    return {std::move(script_), clock_, {}, 0};
}

ParsedScript parseKeyScript(std::string_view text) {
    KeyScriptReader reader;
    // The result can be ignored because finish reports any refusal.
    reader.read(text);
    return reader.finish();
}

support::Result<LoadedScript> loadKeyScriptFile(const std::string& path, const std::string& what) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return readFailure(path, what, errno);
    KeyScriptReader reader;
    std::vector<char> chunk(64 * 1024);
    bool taken = true;
    while (taken) {
        std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        taken = reader.read({chunk.data(), got});
        if (got < chunk.size())
            break;
    }
    // A directory opens but cannot be read: an error, not an empty script.
    int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError != 0)
        return readFailure(path, what, readError);
    ParsedScript parsed = reader.finish();
    if (!parsed.script)
        return support::failure("bad " + what + ": " + parsed.error + "; line " +
                                std::to_string(parsed.errorLine) + " of " +
                                support::quotedArgument(path));
    return LoadedScript{std::move(*parsed.script), parsed.clock};
}

} // namespace frontend
