#include "desktop/window_frame.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/end_signals.h"
#include "common/game_run.h"
#include "desktop/help_text.h"
#include "desktop/screenshot.h"
#include "desktop/user_folders.h"
#include "support/message_text.h"

namespace desktop {

namespace {

// Long enough to read at an unhurried 200 words a minute, and never shorter than a notice.
std::chrono::milliseconds readingTime(const std::string& text) {
    std::size_t words = 1;
    for (char c : text)
        words += c == ' ';
    return std::max(frontend::noticeTime, std::chrono::milliseconds(1500 + 300 * words));
}

// A title, then each sentence and each thing of a list on a line of its own, wrapped to the
// screen's width: "Robot at column 3, row 4." / "Untouched:" / "  'k': 2 right, 1 up;".
std::vector<std::string> answerLines(const std::string& answer,
                                     const char* title = "Where am I (a key closes)") {
    std::vector<std::string> lines = {title};
    std::string piece;
    auto flush = [&] {
        for (std::string& line : wrapped(piece, helpColumns, 2))
            lines.push_back(std::move(line));
        piece.clear();
    };
    for (std::size_t at = 0; at < answer.size(); ++at) {
        if (piece.empty() && answer[at] == ' ')
            continue;
        piece += answer[at];
        // Punctuation that ends a part comes before a space; a list's title ends in a colon
        // after a letter, a thing's glyph stands in quotes ("'.' (dot): 1 up").
        char c = answer[at];
        bool beforeSpace = at > 0 && at + 1 < answer.size() && answer[at + 1] == ' ';
        bool ends = beforeSpace && ((c == '.' || c == ';') ||
                                    (c == ':' && std::isalpha((unsigned char)answer[at - 1])));
        if (ends)
            flush();
    }
    flush();
    return lines;
}

// The home folder as ~, and a text too long for the line cut at its start.
std::string shownPath(const std::string& path, std::size_t columns) {
    std::string shown = path;
    const char* home = std::getenv("HOME");
    std::string prefix = home != nullptr ? std::string(home) + "/" : "";
    if (prefix.size() > 1 && shown.compare(0, prefix.size(), prefix) == 0)
        shown = "~/" + shown.substr(prefix.size());
    if (shown.size() > columns)
        shown = "..." + shown.substr(shown.size() - (columns - 3));
    return shown;
}

} // namespace

// A recording that cannot be written is said on stderr when it begins, and shown over the
// screens until a write works again.
void WindowFrame::recordingFailed(const std::string& message) {
    std::fprintf(stderr, "zovrantequimbles: %s\n", message.c_str());
}

void WindowFrame::frameRan(std::uint64_t frames) {
    frames_ = frames;
    const std::optional<std::string>& failure = session_.writeFailure();
    window_.setWarning(failure ? support::oneLine(*failure) : std::string());
    tellWords(frames);
    // A review whose field went is told with the next frame's texts, after the game's.
    if (review_.active())
        if (std::optional<std::string> ended =
                review_.fieldChanged(session_.telling().words().fieldView())) {
            showReview(*ended);
            session_.telling().add(std::move(*ended));
        }
    playSounds(frames);
}

void WindowFrame::showNotice(const frontend::Notice& notice) {
    window_.showNotice(notice.lines, notice.shownFor);
}

bool WindowFrame::inputBefore(Clock::time_point until) {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE)
        return true;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (wait.count() > 0)
        SDL_WaitEventTimeout(nullptr, int(wait.count()));
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

// Sleep, then show: each frame reaches the screen at its due time whatever emulating it cost,
// and the next one is emulated right after the events are read, so the keys it sees are fresh.
// The model only advances between these sleeps, so the game's busy waits for a key cost no
// more than any other frame.
void WindowFrame::presentAt(Clock::time_point due, const host::Screens& screens, bool fresh) {
    std::this_thread::sleep_until(due);
    if (window_.present(screens, fresh))
        session_.touched();
    if (!presentedOnce_) {
        presentedOnce_ = true;
        if (reportSince_) {
            std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - *reportSince_;
            std::fprintf(stderr,
                         "zovrantequimbles: first frame presented %.1f ms after start"
                         " (renderer %s)\n",
                         elapsed.count(), window_.rendererName().c_str());
        }
    }
    takeEvents(frames_, screens);
}

void WindowFrame::setSpeaking(bool on) {
    speaking_ = on;
    if (on && !speech_)
        speech_ = std::make_unique<Speech>();
}

void WindowFrame::setSounds(bool on) {
    sound_.setOn(on);
}

// A fast replay's hidden frames are not heard.
void WindowFrame::playSounds(std::uint64_t frames) {
    sound_.frameRan(frames, !session_.fastForwarding(frames));
    if (std::optional<std::string> problem = sound_.takeProblem()) {
        std::fprintf(stderr, "zovrantequimbles: %s; playing on without sounds\n", problem->c_str());
        window_.showNotice({"No sound device", "playing on without sounds"},
                           std::chrono::seconds(6));
    }
}

void WindowFrame::toggleSounds() {
    setSounds(!sound_.on());
    std::string said = sound_.on() ? "Sounds on" : "Sounds off";
    window_.showNotice({said, "(F6 turns them on or off)"}, frontend::noticeTime);
    if (speaking_)
        speak(session_.telling().reply(said));
}

// Every frame's texts are taken, so that none is told late; a fast replay's are not spoken. The
// greeting waits until one is: speech turned on later still says it.
void WindowFrame::tellWords(std::uint64_t frames) {
    bool spoken = speaking_ && !session_.fastForwarding(frames);
    for (std::string& text : told_.frameDone(input_.held(), spoken))
        session_.telling().add(std::move(text));
    frontend::ToldFrame told = session_.telling().frameDone();
    if (!speech_)
        return;
    if (std::optional<std::string> problem = speech_->takeProblem()) {
        std::fprintf(stderr, "zovrantequimbles: %s; playing on without speech\n", problem->c_str());
        std::string line = *problem;
        line[0] = char(std::toupper(static_cast<unsigned char>(line[0])));
        window_.showNotice({line, "playing on without speech"}, std::chrono::seconds(6));
    }
    if (!speaking_ || session_.fastForwarding(frames))
        return;
    if (told.cutOff)
        speech_->cutOff();
    for (std::string& text : told.texts)
        speak({std::move(text)});
}

void WindowFrame::speak(const frontend::Utterance& utterance) {
    if (!speech_)
        return;
    if (utterance.cutsOff)
        speech_->cutOff();
    if (!utterance.text.empty())
        speech_->say(utterance.text);
}

// The frontend's own question, not a DS key: neither the game nor its recording sees it. The
// answer is spoken while speech is on, and shown whole over the lower screen, for as long as it
// takes to read or until the next key.
void WindowFrame::whereAmI() {
    std::string answer = session_.telling().whereAmI(where_);
    window_.showAnswer(answerLines(answer), readingTime(answer));
    answer_ = answer;
    if (speaking_)
        speak(session_.telling().reply(answer));
}

// While a review lasts the keys that move the robot move its cursor instead.
bool WindowFrame::reviewTakes(std::uint16_t dsKeys) {
    std::uint16_t directions = dsKeys & frontend::directionKeys;
    if (!review_.active() || directions == 0)
        return false;
    tellReview(review_.move(directions, session_.telling().words().fieldView()));
    return true;
}

void WindowFrame::tellReview(const std::string& text) {
    showReview(text);
    if (speaking_)
        speak(session_.telling().reply(text));
}

void WindowFrame::showReview(const std::string& text) {
    window_.showAnswer(answerLines(text, review_.active() ? "Review (R or Esc ends)" : "Review"),
                       readingTime(text));
    answer_ = text;
    window_.showReviewCursor(review_.active()
                                 ? std::optional(std::pair{review_.column(), review_.row()})
                                 : std::nullopt);
}

// The field's rows, numbered, over the lower screen set close so that a row's 32 cells and its
// number fit the screen's width; spoken row by row too.
void WindowFrame::showFieldRows() {
    std::vector<std::string> rows = frontend::numberedFieldRows();
    std::vector<std::string> lines = {"Field rows (a key closes)"};
    std::string all;
    for (const std::string& row : rows) {
        lines.push_back(row.substr(std::string_view("Row ").size()));
        all += row + " ";
    }
    window_.showAnswer(std::move(lines), readingTime(all), 7);
    answer_ = all;
    // A row at a time, as a screen reader reads lines: the first cuts off what was being said.
    if (speaking_)
        for (std::size_t index = 0; index < rows.size(); ++index)
            speak(index == 0 ? session_.telling().reply(rows[index])
                             : frontend::Utterance{rows[index]});
}

// The list is spoken while speech is on; closing it stops that.
void WindowFrame::setKeyList(bool shown) {
    if (shown != window_.keyListShown()) {
        window_.toggleKeyList();
        if (speaking_)
            speak(shown ? session_.telling().reply(spokenLines(window_.keyList()))
                        : session_.telling().hush());
    }
    input_.setBlocked(shown);
}

void WindowFrame::takeScreenshot(std::uint64_t frames, const host::Screens& screens) {
    std::size_t columns = window_.arrangement() == frontend::Arrangement::sideBySide ? 65 : 32;
    support::Result<std::string> folder = picturesFolder();
    support::Result<std::string> path = folder ? saveScreenshot(screens, *folder) : folder;
    if (path) {
        std::printf("%s\n", path->c_str());
        session_.screenshotTaken(frames, *path);
        std::size_t slash = path->rfind('/');
        std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
        std::string in = slash == std::string::npos ? "" : path->substr(0, slash + 1);
        window_.showNotice(
            {"Screenshot " + shownPath(name, columns - 11), "in " + shownPath(in, columns - 3)},
            frontend::noticeTime);
    } else {
        std::fprintf(stderr, "zovrantequimbles: %s\n", path.error().c_str());
        window_.showNotice({"No screenshot:", shownPath(path.error(), columns)},
                           frontend::noticeTime);
    }
    std::fflush(stdout);
}

void WindowFrame::takeEvents(std::uint64_t frames, const host::Screens& screens) {
    // SDL turns SIGINT and SIGTERM into SDL_QUIT; SIGHUP ends the game the same way.
    if (frontend::endSignal() != 0)
        throw frontend::StopRun{};
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            throw frontend::StopRun{};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                throw frontend::StopRun{};
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                input_.releaseKeyboard();
            window_.windowChanged();
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            window_.forgetTexture();
            break;
        case SDL_KEYDOWN:
            session_.touched();
            takeKey(frames, event.key, screens);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (window_.keyListShown()) {
                session_.touched();
                setKeyList(false);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (reviewTakes(keyForButton(event.cbutton.button))) {
                session_.touched();
                break;
            }
            [[fallthrough]];
        default:
            if (input_.handle(event))
                session_.touched();
            if (event.type == SDL_CONTROLLERBUTTONDOWN)
                window_.hideAnswer();
            break;
        }
    }
    if (input_.takePressed())
        session_.keyPressed(frames);
}

void WindowFrame::takeKey(std::uint64_t frames, const SDL_KeyboardEvent& key,
                          const host::Screens& screens) {
    std::optional<WindowAction> action = keys_.actionFor(key.keysym.sym, key.keysym.mod);
    // An overlay takes Esc, F1 and a click for itself; other window keys still work, and no
    // key reaches the game. The keys that move through a text do so in F1's list.
    bool overlay = window_.keyListShown();
    if (overlay && !action) {
        switch (key.keysym.sym) {
        case SDLK_UP:
            window_.scrollKeyList(-1);
            break;
        case SDLK_DOWN:
            window_.scrollKeyList(1);
            break;
        case SDLK_PAGEUP:
            window_.scrollKeyList(-window_.keyListPage());
            break;
        case SDLK_PAGEDOWN:
        case SDLK_SPACE:
            window_.scrollKeyList(window_.keyListPage());
            break;
        case SDLK_HOME:
            window_.scrollKeyList(-int(1 << 20));
            break;
        case SDLK_END:
            window_.scrollKeyList(1 << 20);
            break;
        default:
            break;
        }
        return;
    }
    // W's answer stays until the next key, but for Page Up and Down where it has more to show.
    if (window_.answerShown() && !key.repeat) {
        bool paging = (key.keysym.sym == SDLK_PAGEUP || key.keysym.sym == SDLK_PAGEDOWN) &&
                      !input_.bound(key.keysym.sym) && window_.answerScrolls();
        if (paging) {
            int page = window_.answerPage() - 1;
            window_.scrollAnswer(key.keysym.sym == SDLK_PAGEUP ? -page : page,
                                 readingTime(answer_));
            return;
        }
        if (action != WindowAction::whereAmI)
            window_.hideAnswer();
    }
    if (!action && reviewTakes(input_.pressedBy(key.keysym.sym)))
        return;
    if (!action) {
        SDL_Event event{};
        event.key = key;
        input_.handle(event);
        return;
    }
    if (key.repeat)
        return;
    switch (*action) {
    case WindowAction::quit:
        if (overlay) {
            setKeyList(false);
            return;
        }
        if (review_.active()) {
            tellReview(review_.leave());
            return;
        }
        throw frontend::StopRun{};
    case WindowAction::review:
        tellReview(review_.toggle(session_.telling().words().fieldView()));
        if (review_.active())
            input_.releaseKeyboard(); // the robot stops where it is
        return;
    case WindowAction::fieldRows:
        showFieldRows();
        return;
    case WindowAction::keyList:
        setKeyList(!overlay);
        return;
    case WindowAction::hideHelpLine:
        window_.showHelpLine(!window_.helpLineShown());
        if (helpLineChanged_)
            helpLineChanged_(window_.helpLineShown());
        return;
    case WindowAction::layout:
        window_.switchLayout();
        if (layoutChanged_)
            layoutChanged_(window_.layoutChoice());
        return;
    case WindowAction::fullscreen:
        window_.toggleFullscreen();
        return;
    case WindowAction::screenshot:
        takeScreenshot(frames, screens);
        return;
    case WindowAction::whereAmI:
        whereAmI();
        return;
    case WindowAction::sounds:
        toggleSounds();
        return;
    case WindowAction::speech:
        setSpeaking(!speaking_);
        window_.showNotice({speaking_ ? "Speech on" : "Speech off", "(F5 turns it on or off)"},
                           frontend::noticeTime);
        // Told both ways: a player who turns it off hears that it is off.
        speak(session_.telling().reply(speaking_ ? "Speech on" : "Speech off"));
        return;
    }
}

} // namespace desktop
