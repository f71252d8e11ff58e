#include "web/page_frontend.h"

#include <emscripten.h>

#include <chrono>

// Resolves after `milliseconds`, or at once with 1 when the player's input comes first where
// `wakeable`; a hidden tab waits for an animation frame, which stops coming: play pauses.
EM_ASYNC_JS(int, waitOnPage, (double milliseconds, int wakeable),
            { return await Module["waitOnPage"](milliseconds, wakeable); });
// `screen`: 0 the upper, 1 the lower; the rectangle that changed, in DS pixels.
EM_JS(void, drawScreen, (int screen, int left, int top, int width, int height),
      { Module["drawScreen"](screen, left, top, width, height); });
// A notice of the play layer on the status line, for `milliseconds`.
EM_JS(void, showStatusNotice, (const char* text, double milliseconds),
      { Module["showNotice"](UTF8ToString(text), milliseconds); });

namespace web {

namespace {

using Clock = frontend::PlayFrontend::Clock;

double millisecondsUntil(Clock::time_point when) {
    return std::chrono::duration<double, std::milli>(when - Clock::now()).count();
}

void drawChanges(int screen, const ChangedArea& area) {
    if (!area.empty())
        drawScreen(screen, area.left, area.top, area.width, area.height);
}

} // namespace

void PageFrontend::showNotice(const frontend::Notice& notice) {
    showStatusNotice(notice.oneLine().c_str(), double(notice.shownFor.count()));
}

// A timer may fire a little early: a frame due within a millisecond is drawn at once rather
// than after another wake-up.
void PageFrontend::presentAt(Clock::time_point due, const host::Screens& screens, bool) {
    if (double wait = millisecondsUntil(due); wait >= 1)
        waitOnPage(wait, 0);
    inputWaiting_ = false;
    draw(screens);
}

bool PageFrontend::inputBefore(Clock::time_point until) {
    if (inputWaiting_)
        return true;
    double wait = millisecondsUntil(until);
    return wait >= 1 && waitOnPage(wait, 1) != 0;
}

void PageFrontend::inputCame() {
    inputWaiting_ = true;
    session_.touched();
}

// Only the part of a screen that changed: the browser then paints no more than that.
void PageFrontend::draw(const host::Screens& screens) {
    ChangedScreens changed = pixels_.update(screens);
    if (changed.upper.empty() && changed.lower.empty())
        return;
    session_.touched();
    drawChanges(0, changed.upper);
    drawChanges(1, changed.lower);
}

} // namespace web
