#include "terminal/terminal_frame.h"

#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "common/game_run.h"
#include "common/text_view.h"
#include "support/message_text.h"
#include "terminal/graphics.h"
#include "terminal/options.h"
#include "terminal/overlay_text.h"

namespace terminal {

namespace {

// A resize is taken at once, and the next ones of a storm (a window dragged, a program
// sending SIGWINCH in a loop) no sooner than this after it: one redraw for each.
constexpr std::chrono::milliseconds resizeInterval{100};

} // namespace

TerminalFrame::TerminalFrame(Terminal& terminal, TerminalKeys& keys, frontend::PlaySession& session,
                             Drawing drawing, bool screenReader, bool graphics)
    : terminal_(terminal), keys_(keys), session_(session), screenReader_(screenReader),
      drawing_(drawing), wantGraphics_(graphics),
      writer_(drawing.depth,
              [&terminal](int column, int row) { return terminal.moveTo(column, row); }) {
    size_ = terminal_.size();
    writer_.forget(terminal_.clear());
}

bool TerminalFrame::tooSmall() const {
    if (screenReader_)
        return false; // lines of text fit any terminal
    return !placeScreens(size_.columns, size_.rows).arrangement;
}

// A recording that cannot be written is shown at once over the screens (said as a line to a
// screen reader), until a write works again.
void TerminalFrame::recordingFailed(const std::string& message) {
    if (screenReader_)
        writeLine(support::oneLine(message));
}

void TerminalFrame::frameRan(std::uint64_t frames) {
    if (terminal_.endSignal() != 0)
        throw frontend::StopRun{}; // a fast replay's frames too
    frame_ = frames;
    const std::optional<std::string>& failure = session_.writeFailure();
    std::string replay = Clock::now() < replayUntil_ ? replayLine_ : "";
    std::string notice = failure ? support::oneLine(*failure) : replay;
    if (notice != notice_) {
        notice_ = notice;
        redraw_ = true;
    }
    // Every frame's texts are taken, told or not: W's answer knows what was bumped into.
    for (std::string& text : told_.frameDone(keys_.downOrTapped()))
        session_.telling().add(std::move(text));
    // A screen reader hears the keys after the greeting, before the title.
    if (screenReader_ && !keysTold_) {
        keysTold_ = true;
        for (const std::string& line : termKeyHelpLines())
            session_.telling().add(line);
    }
    frontend::ToldFrame told = session_.telling().frameDone();
    if (screenReader_)
        for (const std::string& text : told.texts)
            writeLine(text);
    // A review whose field went is told with the next frame's texts, after the game's.
    if (review_.active())
        if (std::optional<std::string> ended =
                review_.fieldChanged(session_.telling().words().fieldView())) {
            if (screenReader_) {
                session_.telling().add(std::move(*ended));
            } else {
                answer_ = *ended;
                redraw_ = true;
            }
        }
}

// The line over the screens while a replay runs, and for a while after its hand-over; told as
// lines to a screen reader.
void TerminalFrame::showNotice(const frontend::Notice& notice) {
    replayLine_ = notice.oneLine();
    replayUntil_ = Clock::now() + notice.shownFor;
    if (screenReader_ && notice.aloud)
        writeLine(replayLine_);
}

void TerminalFrame::glimpse(const host::Screens& screens) {
    takeSignals();
    if (!tooSmall())
        draw(screens);
    waitForEvents(Clock::now());
}

bool TerminalFrame::mayWaitIdle() const {
    return !redraw_ && !reader_.deadline();
}

// The screen reader's words come from the model as it stands, not from pictures; still, its
// frames are all read, as they always were.
bool TerminalFrame::mayGoIdle() const {
    return !screenReader_;
}

bool TerminalFrame::keyDown() const {
    return keys_.anyDown();
}

void TerminalFrame::presentAt(Clock::time_point due, const host::Screens& screens, bool fresh) {
    bool keysTaken = false; // keys are taken before each frame, even a late one
    for (;;) {
        takeSignals();
        if (tooSmall()) {
            // The game waits, showing the request, until the terminal grows or the player quits.
            if (redraw_ && shown_)
                draw(*shown_);
            else if (redraw_)
                draw(screens);
            waitForEvents(std::nullopt);
            continue;
        }
        if (redraw_ && shown_)
            draw(*shown_); // at once after a resize, not at the next frame
        if (keysTaken && Clock::now() >= due)
            break;
        waitForEvents(due);
        keysTaken = true;
    }
    draw(screens, fresh);
}

void TerminalFrame::waitForEvents(std::optional<Clock::time_point> until) {
    std::optional<Clock::time_point> wake = until;
    if (std::optional<Clock::time_point> keyDeadline = reader_.deadline())
        wake = wake ? std::min(*wake, *keyDeadline) : *keyDeadline;
    // Within resizeInterval of the last resize taken, more wait as one pending signal.
    Clock::time_point resizesFrom = lastResize_ + resizeInterval;
    bool resizes = Clock::now() >= resizesFrom;
    if (!resizes)
        wake = wake ? std::min(*wake, resizesFrom) : resizesFrom;
    timespec timeout{};
    timespec* wait = nullptr;
    if (wake) {
        auto left = std::max(Clock::duration::zero(), *wake - Clock::now());
        auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timeout.tv_sec = time_t(nanoseconds / 1'000'000'000);
        timeout.tv_nsec = long(nanoseconds % 1'000'000'000);
        wait = &timeout;
    }
    pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_.signalDescriptor(), POLLIN, 0}};
    if (ppoll(ready, 2, wait, terminal_.waitMask(resizes)) > 0 &&
        (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
        throw TerminalGone("the terminal has gone");
    if (ready[0].revents & POLLIN) {
        for (const KeyEvent& event : reader_.feed(terminal_.readAvailable(), Clock::now()))
            take(event);
    }
    for (const KeyEvent& event : reader_.expire(Clock::now()))
        take(event);
}

bool TerminalFrame::inputBefore(Clock::time_point until) {
    auto left = std::max(Clock::duration::zero(), until - Clock::now());
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec timeout{time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)};
    pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_.signalDescriptor(), POLLIN, 0}};
    // A signal let in counts as input too: the ordinary frame then takes it.
    bool resizes = Clock::now() >= lastResize_ + resizeInterval;
    return ppoll(ready, 2, &timeout, terminal_.waitMask(resizes)) != 0;
}

void TerminalFrame::take(const KeyEvent& event) {
    switch (event.action) {
    case KeyEvent::Action::quit:
        throw frontend::StopRun{};
    case KeyEvent::Action::escape:
        if (!review_.active())
            throw frontend::StopRun{};
        tellReview(review_.leave());
        break;
    case KeyEvent::Action::review:
        tellReview(review_.toggle(session_.telling().words().fieldView()));
        if (review_.active())
            keys_.release(frontend::directionKeys); // the robot stops where it is
        break;
    case KeyEvent::Action::suspend:
        terminal_.suspend();
        break;
    case KeyEvent::Action::whereAmI:
        if (screenReader_) {
            writeLine(session_.telling().reply(session_.telling().whereAmI(where_)).text);
        } else {
            answer_ = session_.telling().whereAmI(where_);
            redraw_ = true;
        }
        break;
    case KeyEvent::Action::keyHelp:
        if (screenReader_)
            tellKeyHelp();
        break;
    case KeyEvent::Action::showField:
        if (screenReader_)
            writeField();
        break;
    case KeyEvent::Action::kittyAvailable:
        terminal_.useKittyKeyboard();
        keys_.useKittyKeyboard();
        break;
    case KeyEvent::Action::dsKeys: {
        KeyEvent game = event;
        game.keys = reviewKeys(event);
        if (game.keys == 0)
            break;
        session_.keyPressed(frame_);
        keys_.take(game, frame_);
        session_.touched();
        if (!answer_.empty()) {
            answer_.clear();
            redraw_ = true;
        }
        break;
    }
    case KeyEvent::Action::deviceAttributes:
        break; // kept by the reader
    case KeyEvent::Action::kittyGraphics:
        useGraphics(Graphics::kitty);
        break;
    case KeyEvent::Action::sixelGraphics:
        if (graphics_ == Graphics::none)
            useGraphics(Graphics::sixel);
        break;
    }
}

// While a review lasts the arrows move its cursor, never the robot: the game, and so the
// recording, never sees them. Their releases go on to the game, which lets go of nothing it
// does not hold.
std::uint16_t TerminalFrame::reviewKeys(const KeyEvent& event) {
    std::uint16_t directions = event.keys & frontend::directionKeys;
    if (!review_.active() || directions == 0 || event.kind == KeyEvent::Kind::release)
        return event.keys;
    session_.touched();
    tellReview(review_.move(directions, session_.telling().words().fieldView()));
    return event.keys & std::uint16_t(~frontend::directionKeys);
}

void TerminalFrame::tellReview(const std::string& text) {
    if (screenReader_) {
        writeLine(session_.telling().reply(text).text);
        return;
    }
    answer_ = text;
    redraw_ = true;
}

void TerminalFrame::takeSignals() {
    SignalsSeen seen = terminal_.takeSignals();
    if (seen.endAsked)
        throw frontend::StopRun{};
    if (seen.continued) {
        terminal_.enter();
        writer_.forget(terminal_.clear());
        redraw_ = true;
    }
    if (seen.resized) {
        lastResize_ = Clock::now();
        TerminalSize now = terminal_.size();
        if (now != size_) {
            size_ = now;
            writer_.forget(terminal_.clear());
            redraw_ = true;
        }
    }
}

// A clause a line, as the screen reader heard them at the start.
void TerminalFrame::tellKeyHelp() {
    for (const std::string& line : termKeyHelpLines())
        writeLine(session_.telling().reply(line).text);
}

void TerminalFrame::writeLine(const std::string& text) {
    terminal_.write(text + "\n");
}

// The field's rows as the runner's --text reads them, numbered, from the model as it stands,
// so that no frame needs to be drawn for them.
void TerminalFrame::writeField() {
    std::string lines;
    for (const std::string& row : frontend::numberedFieldRows())
        lines += row + "\n";
    terminal_.write(lines);
}

void TerminalFrame::useGraphics(Graphics graphics) {
    if (screenReader_ || !wantGraphics_)
        return;
    graphics_ = graphics;
    redraw_ = true;
}

std::optional<std::string> TerminalFrame::imageOf(const host::Picture& picture,
                                                  const ImageArea& area, int screen) {
    if (graphics_ == Graphics::kitty)
        return kittyImage(picture, area, screen + 1);
    // A cell's size in whole pixels: some terminals count their border in the window's.
    if (size_.pixelWidth < size_.columns || size_.pixelHeight < size_.rows)
        return std::nullopt; // the cells' size in pixels unknown: blocks
    return sixelImage(picture, area, area.columns * (size_.pixelWidth / size_.columns),
                      area.rows * (size_.pixelHeight / size_.rows));
}

void TerminalFrame::draw(const host::Screens& screens, bool fresh) {
    if (screenReader_)
        return;
    bool same = shown_ && (!fresh || std::memcmp(&*shown_, &screens, sizeof screens) == 0);
    if (!same)
        session_.touched();
    if (same && !redraw_)
        return;
    if (!same)
        shown_ = screens;
    frontend::ScreenFonts fonts = frontend::screenFonts();
    frontend::CellGrid upper = frontend::readCells(screens.upper, fonts.upper);
    frontend::CellGrid lower = frontend::readCells(screens.lower, fonts.lower);
    TermGrid grid = compose(upper, lower, size_.columns, size_.rows, drawing_, &screens);
    Placement placement = placeScreens(size_.columns, size_.rows);
    // Pictures in real pixels where the terminal shows them: the cells beneath are blank, the
    // images written after them. The lower screen's gives way to w's answer.
    std::vector<std::string> images;
    std::vector<ImageArea> areas;
    if (graphics_ != Graphics::none && placement.arrangement) {
        const frontend::CellGrid* cells[2] = {&upper, &lower};
        const host::Picture* pictures[2] = {&screens.upper, &screens.lower};
        int lefts[2] = {placement.upperColumn, placement.lowerColumn};
        int tops[2] = {placement.upperRow, placement.lowerRow};
        for (int screen = 0; screen < (answer_.empty() ? 2 : 1); ++screen) {
            std::optional<ImageArea> area = pictureArea(*pictures[screen], *cells[screen]);
            if (!area)
                continue;
            area->column = lefts[screen] + area->cellColumn * placement.cellWidth;
            area->row = tops[screen] + area->cellRow;
            area->columns = area->cellColumns * placement.cellWidth;
            area->rows = area->cellRows;
            // A sixel image that reaches the last row scrolls the screen when done: that row
            // stays in blocks.
            if (graphics_ == Graphics::sixel && area->row + area->rows >= size_.rows) {
                area->rows = --area->cellRows;
                if (area->rows == 0)
                    continue;
            }
            std::optional<std::string> image = imageOf(*pictures[screen], *area, screen);
            if (!image)
                continue;
            for (int row = area->row; row < area->row + area->rows; ++row)
                for (int column = area->column; column < area->column + area->columns; ++column)
                    grid.at(column, row) = TermCell{U' ', true, 0, 0};
            areas.push_back(*area);
            images.push_back(terminal_.moveTo(area->column, area->row) + *image);
        }
    }
    terminal::showNotice(grid, placement, notice_);
    if (review_.active())
        showReviewCursor(grid, placement, review_.column(), review_.row());
    showAnswer(grid, placement, answer_);
    if (areas != imageAreas_) {
        // An image taken away or moved: everything drawn again, images gone first.
        writer_.forget(terminal_.clear());
        if (graphics_ == Graphics::kitty)
            terminal_.write(kittyClear());
        imageAreas_ = areas;
        images_.clear();
    }
    bool wholeAgain = writer_.forgotten();
    terminal_.write(writer_.update(grid));
    if (wholeAgain || images != images_) {
        std::string bytes;
        for (const std::string& image : images)
            bytes += image;
        terminal_.write(bytes);
        images_ = images;
    }
    redraw_ = false;
    if (since_ && !firstPicture_ && !tooSmall())
        firstPicture_ = std::chrono::duration<double, std::milli>(Clock::now() - *since_).count();
}

} // namespace terminal
