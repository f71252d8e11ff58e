// zovrantequimbles in a browser: the game on the host model, built for WebAssembly. The page's
// script owns the canvases and the keys; this side runs the model in the play session, which
// paces it on the page's timer (web/page_frontend.h) as every other program is paced.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/clock_setting.h"
#include "common/ds_keys.h"
#include "common/field_review.h"
#include "common/game_run.h"
#include "common/game_words.h"
#include "common/key_tape.h"
#include "common/play_session.h"
#include "common/play_sounds.h"
#include "common/sound_mixer.h"
#include "common/told_changes.h"
#include "support/message_text.h"
#include "web/page_frontend.h"
#include "web/page_keys.h"
#include "web/page_pixels.h"

EM_JS(void, reportProblem, (const char* text), { Module["reportProblem"](UTF8ToString(text)); });
EM_JS(void, tellText, (const char* text), { Module["tell"](UTF8ToString(text)); });
// The review's words when it ended by itself, its field gone, to be shown; told as the game's are.
EM_JS(void, reviewEnded, (const char* text), { Module["reviewEnded"](UTF8ToString(text)); });
// A frame's block of sound, stereo interleaved, whose first sample is the game's `firstSample`th:
// copied by the page at once, to be heard with that frame.
EM_JS(void, playSound, (double firstSample, const std::int16_t* samples, int count),
      { Module["playSound"](firstSample, HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });

namespace {

// The keys held and the repeat as the page sets them, until the session takes them over.
std::uint16_t heldEarly = 0;
bool repeatOn = true;
web::PagePixels pixels;
frontend::ToldChanges told(web::pageGreeting());
// The keys held at the last zq_set_keys, and those held at any moment since the last frame.
std::uint16_t heldNow = 0;
std::uint16_t heldSinceFrame = 0;
std::string whereAnswer;
frontend::WhereSettings whereSettings;
frontend::FieldReview review;
std::string reviewAnswer;
std::string fieldRows;
frontend::PlaySounds sounds;
bool soundsOn = false;

// ?replay=: the recording's text, handed over by the page before main runs.
std::optional<std::string> replayText;
// The replay's keys, then the player's, all kept in its tape for the page to download; and the
// recording's text as last asked for.
std::optional<frontend::PlaySession> session;
std::optional<web::PageFrontend> page;
std::string recordingText;

// The field as the review reads it; none before the game has started.
frontend::FieldView fieldNow() {
    return session ? session->telling().words().fieldView() : frontend::FieldView{};
}

// A reply to one of the page's own keys, said at once.
const char* replied(std::string& kept, std::string text) {
    kept = session ? session->telling().reply(std::move(text)).text : std::move(text);
    return kept.c_str();
}

// Every frame, drawn or not: each text is told once, as it appears, and each cue starts with
// the frame of its event.
void tellFrame(std::uint64_t frame) {
    for (std::string& text : told.frameDone(heldSinceFrame))
        session->telling().add(std::move(text));
    sounds.frameDone(frame, heldSinceFrame);
    heldSinceFrame = heldNow;
    for (const std::string& text : session->telling().frameDone().texts)
        tellText(text.c_str());
    // A review whose field went is told with the next frame's texts, after the game's.
    if (review.active())
        if (std::optional<std::string> ended = review.fieldChanged(fieldNow())) {
            reviewEnded(ended->c_str());
            session->telling().add(std::move(*ended));
        }
    if (std::span<const std::int16_t> block = sounds.block(frame); soundsOn && !block.empty())
        playSound(double(frontend::soundSamplesBefore(frame)), block.data(), int(block.size()));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes behind encodeURIComponent; a '%' without two hex digits stands for itself.
std::string percentDecoded(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = i + 2 < text.size() && text[i] == '%' ? hexDigit(text[i + 1]) : -1;
        int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            bytes += char(high * 16 + low);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void zq_set_keys(std::uint32_t held) {
    std::uint16_t keys = std::uint16_t(held & frontend::allKeys);
    heldNow = keys;
    heldSinceFrame |= keys;
    if (!session) {
        heldEarly = keys;
        return;
    }
    session->setHeld(keys);
    if (page)
        page->inputCame();
}
// Called before main, with 0 for the DS's own one step per press.
EMSCRIPTEN_KEEPALIVE void zq_set_repeat(int enabled) {
    repeatOn = enabled != 0;
}
// 1 while the page plays the sounds of play, 0 while it does not.
EMSCRIPTEN_KEEPALIVE void zq_set_sounds(int on) {
    soundsOn = on != 0;
}
// 1 for high contrast, 0 for the DS's own colours; both screens are shown anew.
EMSCRIPTEN_KEEPALIVE void zq_set_colours(int highContrast) {
    pixels.setColourScheme(highContrast != 0 ? frontend::ColourScheme::highContrast
                                             : frontend::ColourScheme::ds);
    if (page)
        page->inputCame();
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* zq_frame_pixels() {
    return pixels.data();
}
// Where the robot is and what is near, in words; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zq_where_am_i() {
    // Before the session is made the game has not started: the title's answer.
    whereAnswer = session
                      ? session->telling().reply(session->telling().whereAmI(whereSettings)).text
                      : frontend::GameWords().whereAmI(whereSettings);
    return whereAnswer.c_str();
}
// How W lists the things, as ?where-count= and ?where-untouched= or the page's controls give
// them ("5", "first"); an empty text keeps what is set. 0 if either is refused, which keeps
// both as they were.
EMSCRIPTEN_KEEPALIVE int zq_set_where(const char* count, const char* untouched) {
    std::string_view countText = count, untouchedText = untouched;
    std::optional<int> newCount =
        countText.empty() ? whereSettings.count : frontend::parseWhereCount(countText);
    std::optional<bool> newOnly = untouchedText.empty()
                                      ? whereSettings.untouchedOnly
                                      : frontend::parseWhereUntouched(untouchedText);
    if (!newCount || !newOnly)
        return 0;
    whereSettings = {*newCount, *newOnly};
    return 1;
}
// The review of the field, whose words are valid until the next call of these: the review key
// (it starts at the robot, or ends), Escape (it ends; "" when there is none), and an arrow's DS
// direction bits (its cursor moves, never the robot).
EMSCRIPTEN_KEEPALIVE const char* zq_review_toggle() {
    return replied(reviewAnswer, review.toggle(fieldNow()));
}
EMSCRIPTEN_KEEPALIVE const char* zq_review_leave() {
    if (!review.active())
        return "";
    return replied(reviewAnswer, review.leave());
}
EMSCRIPTEN_KEEPALIVE const char* zq_review_move(std::uint32_t directions) {
    return replied(reviewAnswer,
                   review.move(std::uint16_t(directions & frontend::directionKeys), fieldNow()));
}
// The cursor's cell as column + 256 * row (from 0), or -1 while there is no review.
EMSCRIPTEN_KEEPALIVE int zq_review_cell() {
    return review.active() ? review.column() + 256 * review.row() : -1;
}
// The field's rows, numbered, a line each; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zq_field_rows() {
    fieldRows.clear();
    for (const std::string& row : frontend::numberedFieldRows())
        fieldRows += (fieldRows.empty() ? "" : "\n") + row;
    return fieldRows.c_str();
}
EMSCRIPTEN_KEEPALIVE double zq_frames_completed() {
    return double(host::framesCompleted());
}
// Room for a recording of `bytes` bytes, which the page then writes; called before main.
EMSCRIPTEN_KEEPALIVE char* zq_replay_buffer(std::uint32_t bytes) {
    replayText.emplace(bytes, '\0');
    return replayText->data();
}
// The game so far as a recording, NUL-terminated, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zq_recording() {
    recordingText = session ? session->tape().recording()->text(host::framesCompleted()) : "";
    return recordingText.c_str();
}
}

// The page passes the address's clock setting, if it has one, percent-encoded, as the only
// argument: a NUL in it would otherwise end the C string and hide what follows.
int main(int argc, char** argv) {
    std::optional<host::ClockTime> clock;
    if (argc > 1) {
        std::string setting = percentDecoded(argv[1]);
        clock = frontend::parseClock(setting);
        if (!clock) {
            std::string text = "The clock setting \"" +
                               support::oneLine(support::cutArgument(setting)) +
                               "\" is not a time of day: use ?clock=HH:MM:SS (00:00:00 to "
                               "23:59:59).";
            reportProblem(text.c_str());
            return 0;
        }
    }
    frontend::PlaySetup setup;
    setup.program = "zovrantequimbles web page";
    setup.clock = clock;
    setup.record = true;
    setup.repeat = repeatOn;
    // The status line is read aloud as it changes: the replay's progress in steps of a tenth.
    setup.replayPercentStep = 10;
    if (replayText) {
        frontend::ParsedScript parsed = frontend::parseKeyScript(*replayText);
        replayText.reset(); // its keys are in the script now
        if (!parsed.script) {
            std::string text = "The recording cannot be played: " + parsed.error + " (line " +
                               std::to_string(parsed.errorLine) + ").";
            reportProblem(text.c_str());
            return 0;
        }
        setup.replay = std::move(parsed.script);
        setup.replayClock = parsed.clock;
    }
    session.emplace(frontend::PlaySession::make(std::move(setup)));
    session->setHeld(heldEarly);
    page.emplace(*session, pixels, tellFrame);
    frontend::RunResult result = session->play(*page);
    std::string text = "The game " + frontend::modelStopReport(result);
    reportProblem(text.c_str());
    return 0;
}
