// The terminal's key reader with any bytes: key events only for what it knows, never a crash
// or a hang, and the same events whether the bytes come at once or in pieces (the first byte
// of the input says where to cut the rest).
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/ds_keys.h"
#include "fuzz_check.h"
#include "terminal/key_reader.h"

namespace {

using terminal::KeyEvent;
using terminal::KeyReader;

// Every event of the bytes, the pieces fed at one moment, then what is held back expired.
std::vector<KeyEvent> eventsOf(const std::vector<std::string_view>& pieces) {
    KeyReader reader;
    KeyReader::Clock::time_point now{};
    std::vector<KeyEvent> events;
    for (std::string_view piece : pieces)
        for (const KeyEvent& event : reader.feed(piece, now))
            events.push_back(event);
    if (std::optional<KeyReader::Clock::time_point> deadline = reader.deadline())
        for (const KeyEvent& event : reader.expire(*deadline))
            events.push_back(event);
    FUZZ_CHECK(!reader.deadline(), "bytes held back after their deadline");
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t step = std::size_t(data[0] % 7) + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<KeyEvent> whole = eventsOf({bytes});
    for (const KeyEvent& event : whole) {
        FUZZ_CHECK((event.keys & ~frontend::allKeys) == 0, "keys 0x%X outside the key register",
                   event.keys);
        FUZZ_CHECK(event.action != KeyEvent::Action::deviceAttributes,
                   "the reader's own answer given out");
    }
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        pieces.push_back(bytes.substr(at, step));
    FUZZ_CHECK(eventsOf(pieces) == whole, "%zu events at once, others in pieces of %zu",
               whole.size(), step);
    std::vector<std::string_view> single;
    for (std::size_t at = 0; at < bytes.size(); ++at)
        single.push_back(bytes.substr(at, 1));
    FUZZ_CHECK(eventsOf(single) == whole, "%zu events at once, others byte by byte", whole.size());
    return 0;
}
