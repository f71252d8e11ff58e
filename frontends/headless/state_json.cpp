/*
 * Writes the game's globals as one line of JSON, joined by hand from strings. objectJson supplies
 * the fields that robot, kitten and items share, and gameStateJson adds the rest around them.
 */
#include "headless/state_json.h"

#include <cstdio>

#include "ds_services_state.h"
#include "messages/messages.h"
#include "robot/robot.h"

namespace headless {

namespace {

std::string jsonString(const char* text) {
    std::string out = "\"";
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == '"' || *c == '\\') {
            out += '\\';
            out += char(*c);
        } else if (*c < 0x20 || *c >= 0x7F) {
            // An escape takes six characters and the terminator, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", *c);
            out += escaped;
        } else {
            out += char(*c);
        }
    }
    return out + "\"";
}

// Leaves the closing brace to the caller, because items add their message and text first.
std::string objectJson(const object& thing) {
    return "{\"x\":" + std::to_string(thing.x) + ",\"y\":" + std::to_string(thing.y) +
           ",\"glyph\":" + std::to_string(thing.character) +
           ",\"color\":" + std::to_string(thing.color);
}

} // namespace

std::string gameStateJson(std::uint64_t frame, std::uint64_t gamesCompleted) {
    std::string json = "{\"frame\":" + std::to_string(frame) +
                       ",\"rand_calls\":" + std::to_string(ds::randCallCount()) +
                       ",\"kitten_found\":" + (kittenFound ? "true" : "false") +
                       ",\"robot\":" + objectJson(robot) + "}" +
                       ",\"kitten\":" + objectJson(kitten) + "}" + ",\"items\":[";
    for (int k = 0; k < NUM_BOGUS; ++k) {
        int message = bogus_messages[k];
        // A number out of range is still reported, with an empty text.
        const char* text = message >= 0 && message < messageCount ? messages[message] : "";
        json += (k ? "," : "") + objectJson(bogus[k]) + ",\"message\":" + std::to_string(message) +
                ",\"text\":" + jsonString(text) + "}";
    }
    return json + "],\"games_completed\":" + std::to_string(gamesCompleted) + "}";
}

} // namespace headless
