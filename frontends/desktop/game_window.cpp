#include "desktop/game_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "common/ds_colour.h"
#include "common/screen_layout.h"
#include "desktop/help_text.h"
#include "desktop/options.h"
#include "desktop/renderer_choice.h"

alignas(4) extern const unsigned char window_icon_rgba[];

namespace desktop {

namespace {

constexpr std::uint32_t helpColour = 0x9A9AA8;
constexpr std::uint32_t listBackground = 0x101014;
constexpr std::uint32_t listColour = 0xC8C8D0;
constexpr std::uint32_t listTitleColour = 0xFFFFFF;
constexpr int listLineHeight = 10; // DS pixels: the 8-pixel font and a space
constexpr std::uint32_t warningBackground = 0x8C1C1C;
constexpr std::uint32_t warningColour = 0xFFFFFF;
constexpr std::size_t warningLines = 4; // the rest of a longer warning is cut
constexpr int panelMargin = 4;          // DS pixels above the first line of a list or an answer
constexpr std::uint32_t answerTitleColour = 0xFFFFFF;
constexpr std::uint32_t reviewCursorColour = 0xFFD700; // gold: seen on black and on every item

SDL_Rect toSdl(const frontend::Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// The texture is never larger than at the largest --scale, whatever size the window manager
// gives the window: past that, the renderer enlarges it by a whole factor, as sharp.
int textureScaleFor(int scale) {
    for (int divisor = std::min(scale, maxScale); divisor > 1; --divisor)
        if (scale % divisor == 0)
            return divisor;
    return 1;
}

// The display under the mouse pointer, where the user is looking; else the first.
int displayInUse() {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Point pointer{x, y};
    for (int index = 0; index < SDL_GetNumVideoDisplays(); ++index) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(index, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds))
            return index;
    }
    return 0;
}

void setIcon(SDL_Window* window) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(window_icon_rgba), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

} // namespace

support::Result<GameWindow> GameWindow::open(const WindowRequest& request, std::string& notice) {
    GameWindow made;
    made.helpLineShown_ = request.helpLine;
    made.rgbOf_.resize(1 << 15);
    for (unsigned pixel = 0; pixel < made.rgbOf_.size(); ++pixel) {
        frontend::Rgb rgb = frontend::shownRgbOf(std::uint16_t(pixel), request.colours);
        made.rgbOf_[pixel] =
            std::uint32_t(rgb.red) << 16 | std::uint32_t(rgb.green) << 8 | rgb.blue;
    }

    // Made hidden at scale 1: its real pixels per window coordinate are known only once it
    // exists; then sized for the display and shown. It takes its name only once shown, so
    // that what looks for the window by name finds it ready for keys.
    int display = displayInUse();
    frontend::Size first = frontend::windowSizeForScale(1, request.helpLine);
    made.window_.reset(
        SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                         SDL_WINDOWPOS_CENTERED_DISPLAY(display), first.width, first.height,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!made.window_)
        return support::failure(std::string("cannot open a window: ") + SDL_GetError());
    setIcon(made.window_.get());
    // No vsync: the frame pacer sleeps to the DS's own rate, and a present that waits for the
    // display would spin in some drivers and beat against 60 Hz in all of them.
    made.renderer_ = makeRenderer(made.window_.get());
    if (!made.renderer_)
        return support::failure(std::string("cannot draw in the window: ") + SDL_GetError());

    int pixelsPerPoint = std::max(1, made.outputSize().width / first.width);
    SDL_Rect usable = made.usableArea(display);
    made.layoutChoice_ = request.layout;
    made.askedScale_ = request.scale;
    made.fitAsked_ = request.fit;
    made.arrangement_ = frontend::arrangementFor(
        request.layout, frontend::roomForWindow({usable.w, usable.h}, pixelsPerPoint),
        request.helpLine, made.sizing());
    frontend::ScaleChoice choice = frontend::chooseScale(
        {usable.w, usable.h}, pixelsPerPoint, request.scale, request.helpLine, made.arrangement_);
    if (choice.lowered)
        notice = "scale " + std::to_string(*request.scale) + " does not fit the display (" +
                 std::to_string(usable.w * pixelsPerPoint) + "x" +
                 std::to_string(usable.h * pixelsPerPoint) + " usable): using " +
                 std::to_string(choice.scale);
    made.fitWindow(choice.scale, pixelsPerPoint, usable);
    SDL_ShowWindow(made.window_.get());
    SDL_SetWindowTitle(made.window_.get(), "zovrantequimbles");
    if (request.fullscreen)
        made.toggleFullscreen();
    return made;
}

SDL_Rect GameWindow::usableArea(int display) const {
    // The work area where the window manager gives one: without panels and docks.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        SDL_GetDisplayBounds(display, &usable);
    return usable;
}

void GameWindow::fitWindow(int scale, int pixelsPerPoint, const SDL_Rect& usable) {
    frontend::Size least = frontend::pictureSize(arrangement_);
    SDL_SetWindowMinimumSize(window_.get(), least.width, least.height);
    frontend::Size size =
        frontend::windowPointsForScale(scale, pixelsPerPoint, helpLineShown_, arrangement_);
    if (fitAsked_) {
        // As large as the room for a new window allows, in its shape.
        frontend::Size fitted =
            frontend::fittedSize(frontend::roomForWindow({usable.w, usable.h}, pixelsPerPoint),
                                 helpLineShown_, arrangement_);
        size = {std::max(least.width, fitted.width / pixelsPerPoint),
                std::max(least.height, fitted.height / pixelsPerPoint)};
    }
    SDL_SetWindowSize(window_.get(), size.width, size.height);
    SDL_SetWindowPosition(window_.get(), usable.x + (usable.w - size.width) / 2,
                          usable.y + (usable.h - size.height) / 2);
}

void GameWindow::switchLayout() {
    bool stacked = arrangement_ == frontend::Arrangement::stacked;
    arrangement_ = stacked ? frontend::Arrangement::sideBySide : frontend::Arrangement::stacked;
    drawn_.reset();
    windowChanged();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    int pixelsPerPoint = std::max(1, width > 0 ? outputSize().width / width : 1);
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_.get()));
    SDL_Rect usable = usableArea(display);
    // Back at the arrangement the window would take by itself, the choice is automatic again:
    // on another display, or in fullscreen, the window chooses anew.
    frontend::Size area =
        fullscreen_ ? outputSize() : frontend::roomForWindow({usable.w, usable.h}, pixelsPerPoint);
    if (frontend::arrangementFor(frontend::LayoutChoice::automatic, area, helpLineShown_,
                                 sizing()) == arrangement_)
        layoutChoice_ = frontend::LayoutChoice::automatic;
    else
        layoutChoice_ =
            stacked ? frontend::LayoutChoice::sideBySide : frontend::LayoutChoice::stacked;
    if (fullscreen_)
        return;
    frontend::ScaleChoice choice = frontend::chooseScale({usable.w, usable.h}, pixelsPerPoint,
                                                         askedScale_, helpLineShown_, arrangement_);
    fitWindow(choice.scale, pixelsPerPoint, usable);
}

void GameWindow::showNotice(std::vector<std::string> lines, std::chrono::milliseconds lasting) {
    notice_ = std::move(lines);
    noticeUntil_ = std::chrono::steady_clock::now() + lasting;
    drawn_.reset();
}

std::string GameWindow::rendererName() const {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    return info.name != nullptr ? info.name : "";
}

frontend::Size GameWindow::outputSize() const {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
    return {width, height};
}

void GameWindow::windowChanged() {
    windowHoldsPicture_ = false;
}

void GameWindow::forgetTexture() {
    windowHoldsPicture_ = false;
    texture_.reset();
    drawn_.reset();
}

void GameWindow::setHelp(std::vector<std::string> helpLine, std::vector<std::string> keyList) {
    helpLine_ = std::move(helpLine);
    keyList_ = std::move(keyList);
    drawn_.reset();
}

void GameWindow::showHelpLine(bool shown) {
    if (shown == helpLineShown_)
        return;
    helpLineShown_ = shown;
    // A window fitted to its picture grows or shrinks by the line, so the scale stays.
    if (!fullscreen_ && shownScale_ > 0) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_.get(), &width, &height);
        frontend::Size output = outputSize();
        int pixelsPerPoint = std::max(1, width > 0 ? output.width / width : 1);
        int line = (frontend::helpLineHeight * shownScale_ + pixelsPerPoint - 1) / pixelsPerPoint;
        SDL_SetWindowSize(window_.get(), width, std::max(1, height + (shown ? line : -line)));
    }
    drawn_.reset();
}

void GameWindow::toggleKeyList() {
    keyListShown_ = !keyListShown_;
    keyListScroll_ = 0;
    drawn_.reset();
}

// Lines of the list after its title that the picture holds: a column per screen side by side,
// and a row less where the last one says how to scroll.
int GameWindow::keyListCapacity(bool scrolling) const {
    const frontend::Size picture = frontend::pictureSize(textureLayout_.arrangement);
    int columns = textureLayout_.arrangement == frontend::Arrangement::sideBySide ? 2 : 1;
    int rows = (picture.height - panelMargin) / listLineHeight;
    return columns * rows - 1 - (scrolling ? 1 : 0);
}

int GameWindow::keyListPage() const {
    return std::max(1, keyListCapacity(true) - 1);
}

void GameWindow::scrollKeyList(int lines) {
    int body = std::max(0, int(keyList_.size()) - 1);
    int most = body > keyListCapacity(false) ? body - keyListCapacity(true) : 0;
    int scrolled = std::clamp(keyListScroll_ + lines, 0, most);
    if (scrolled != keyListScroll_) {
        keyListScroll_ = scrolled;
        drawn_.reset();
    }
}

void GameWindow::showAnswer(std::vector<std::string> lines, std::chrono::milliseconds lasting,
                            int advance) {
    answer_ = std::move(lines);
    answerAdvance_ = advance;
    answerScroll_ = 0;
    answerUntil_ = std::chrono::steady_clock::now() + lasting;
    drawn_.reset();
}

void GameWindow::hideAnswer() {
    if (answer_.empty())
        return;
    answer_.clear();
    drawn_.reset();
}

// The answer's rows under its title, over the lower screen.
int GameWindow::answerPage() const {
    return (host::screenHeight - 2 * panelMargin) / listLineHeight - 1;
}

bool GameWindow::answerScrolls() const {
    return int(answer_.size()) - 1 > answerPage();
}

void GameWindow::scrollAnswer(int lines, std::chrono::milliseconds lasting) {
    int rows = answerPage() - 1; // the last row says how to scroll
    int most = answerScrolls() ? std::max(0, int(answer_.size()) - 1 - rows) : 0;
    answerScroll_ = std::clamp(answerScroll_ + lines, 0, most);
    answerUntil_ = std::chrono::steady_clock::now() + lasting;
    drawn_.reset();
}

void GameWindow::showReviewCursor(std::optional<std::pair<int, int>> cell) {
    if (cell == reviewCursor_)
        return;
    reviewCursor_ = cell;
    drawn_.reset();
}

void GameWindow::setWarning(const std::string& warning) {
    if (warning == warning_)
        return;
    warning_ = warning;
    drawn_.reset();
}

bool GameWindow::makeTexture(int scale, bool helpLine, frontend::Arrangement arrangement) {
    forgetTexture();
    frontend::ScreenLayout layout = frontend::layoutAtScale(scale, {arrangement, true, helpLine});
    frontend::Size size{layout.content().width, layout.content().height};
    // No alpha channel, so drawing it is a plain copy, in the format most displays use.
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
    if (!texture_)
        return false;
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    textureLayout_ = layout;
    row_.assign(std::size_t(layout.upper.width), 0);
    return true;
}

// Scaled here rather than by the renderer: nearest-neighbour by construction on every
// renderer, and a plain copy per frame, which the software renderer does far faster.
void GameWindow::draw(const host::Screens& screens) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0)
        return;
    const frontend::ScreenLayout& layout = textureLayout_;
    const int scale = layout.scale;
    const std::size_t rowBytes = row_.size() * sizeof(std::uint32_t);
    auto at = [&](int x, int y) {
        return static_cast<std::uint8_t*>(pixels) + std::size_t(y) * pitch +
               std::size_t(x) * sizeof(std::uint32_t);
    };
    const frontend::Rect gap = layout.gap();
    for (int y = gap.y; y < gap.y + gap.height; ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(at(gap.x, y)), gap.width, frontend::gapColour);
    for (auto [screen, place] :
         {std::pair{&screens.upper, layout.upper}, std::pair{&screens.lower, layout.lower}}) {
        for (int sourceY = 0; sourceY < host::screenHeight; ++sourceY) {
            const std::uint16_t* from = screen->data() + sourceY * host::screenWidth;
            std::uint32_t* to = row_.data();
            for (int x = 0; x < host::screenWidth; ++x)
                for (int copy = 0; copy < scale; ++copy)
                    *to++ = rgbOf_[from[x] & 0x7FFF];
            for (int copy = 0; copy < scale; ++copy)
                std::memcpy(at(place.x, place.y + sourceY * scale + copy), row_.data(), rowBytes);
        }
    }
    drawOverlays(static_cast<std::uint32_t*>(pixels), pitch / int(sizeof(std::uint32_t)));
    SDL_UnlockTexture(texture_.get());
    if (!drawn_)
        drawn_ = std::make_unique<host::Screens>();
    *drawn_ = screens;
}

// Over the screens, in this order: W's answer, F1's list, a warning; under them the help line
// or a notice in its place.
void GameWindow::drawOverlays(std::uint32_t* pixels, int pitch) {
    drawReviewCursor(pixels, pitch);
    drawAnswer(pixels, pitch);
    if (keyListShown_)
        drawKeyList(pixels, pitch);
    if (!warning_.empty())
        drawWarning(pixels, pitch);
    drawHelpLine(pixels, pitch);
}

void GameWindow::drawWarning(std::uint32_t* pixels, int pitch) {
    const frontend::Rect& picture = textureLayout_.picture;
    const int scale = textureLayout_.scale;
    const int columns = picture.width / scale / 8;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < warning_.size() && lines.size() < warningLines;
         at += std::size_t(columns))
        lines.push_back(warning_.substr(at, std::size_t(columns)));
    int bottom = (int(lines.size()) * listLineHeight + 2) * scale;
    for (int y = 0; y < bottom; ++y)
        std::fill_n(pixels + std::size_t(y) * std::size_t(pitch), picture.width, warningBackground);
    for (std::size_t index = 0; index < lines.size(); ++index)
        drawText(pixels, pitch, 0, (2 + int(index) * listLineHeight) * scale, scale, lines[index],
                 warningColour);
}

// A notice takes the help line's place, or the foot of the picture while the line is hidden.
void GameWindow::drawHelpLine(std::uint32_t* pixels, int pitch) {
    const frontend::ScreenLayout& layout = textureLayout_;
    const frontend::Rect& picture = layout.picture;
    const int scale = layout.scale;
    const int columns = picture.width / scale / 8;
    const std::vector<std::string>& lines = notice_.empty() ? helpLine_ : notice_;
    const bool helpLine = layout.helpLine.height > 0;
    if (!helpLine && notice_.empty())
        return;
    const int lineHeight = frontend::helpLineHeight * scale;
    int top = helpLine ? layout.helpLine.y : picture.y + picture.height - lineHeight;
    for (int y = top; y < top + lineHeight; ++y)
        std::fill_n(pixels + std::size_t(y) * std::size_t(pitch), picture.width, 0);
    int y = top + 2 * scale;
    for (std::size_t index = 0; index < lines.size() && index < 2; ++index) {
        const std::string& text = lines[index];
        int left = (columns - int(std::min<std::size_t>(text.size(), std::size_t(columns)))) * 4;
        drawText(pixels, pitch, left * scale, y, scale, text, helpColour, columns);
        y += 9 * scale;
    }
}

void GameWindow::drawKeyList(std::uint32_t* pixels, int pitch) {
    const frontend::ScreenLayout& layout = textureLayout_;
    const int scale = layout.scale;
    const frontend::Size picture = frontend::pictureSize(layout.arrangement);
    for (int y = 0; y < layout.picture.height; ++y)
        std::fill_n(pixels + std::size_t(y) * std::size_t(pitch), layout.picture.width,
                    listBackground);
    int body = std::max(0, int(keyList_.size()) - 1);
    bool scrolling = body > keyListCapacity(false);
    std::vector<std::pair<std::string, std::uint32_t>> shown;
    if (!keyList_.empty())
        shown.emplace_back(keyList_[0], listTitleColour);
    int first = 1 + keyListScroll_;
    int last = std::min(int(keyList_.size()), first + keyListCapacity(scrolling));
    for (int index = first; index < last; ++index)
        shown.emplace_back(keyList_[std::size_t(index)], listColour);
    if (scrolling) {
        std::string more = last < int(keyList_.size()) ? "more: Down, PgDn" : "back: Up, PgUp";
        shown.emplace_back("(" + std::to_string(keyListScroll_ + 1) + "-" +
                               std::to_string(last - 1) + " of " + std::to_string(body) + "; " +
                               more + ")",
                           listTitleColour);
    }
    // Side by side, the list runs on from the upper screen's half into the lower's.
    const int rows = (picture.height - panelMargin) / listLineHeight;
    for (std::size_t index = 0; index < shown.size(); ++index) {
        int column = int(index) / rows;
        int left = column * (layout.lower.x - layout.picture.x); // only side by side has two
        int y = (panelMargin + int(index) % rows * listLineHeight) * scale;
        drawText(pixels, pitch, left, y, scale, shown[index].first, shown[index].second);
    }
}

// Over the lower screen, stacked or side by side: the field on the upper screen stays in view.
void GameWindow::drawAnswer(std::uint32_t* pixels, int pitch) {
    if (answer_.empty())
        return;
    const frontend::Rect& lower = textureLayout_.lower;
    const int scale = textureLayout_.scale;
    int left = lower.x;
    int top = lower.y;
    for (int y = top; y < top + lower.height; ++y)
        std::fill_n(pixels + std::size_t(y) * std::size_t(pitch) + std::size_t(left), lower.width,
                    listBackground);
    int rows = answerPage();
    int y = top + panelMargin * scale;
    drawText(pixels, pitch, left, y, scale, answer_[0], answerTitleColour);
    bool scrolling = answerScrolls();
    int first = 1 + answerScroll_;
    int last = std::min(int(answer_.size()), first + (scrolling ? rows - 1 : rows));
    for (int index = first; index < last; ++index) {
        y += listLineHeight * scale;
        drawText(pixels, pitch, left, y, scale, answer_[std::size_t(index)], listColour,
                 host::screenWidth / answerAdvance_, answerAdvance_);
    }
    if (scrolling) {
        y = top + (panelMargin + rows * listLineHeight) * scale;
        drawText(pixels, pitch, left, y, scale,
                 last < int(answer_.size()) ? "(more: PgDn)" : "(back: PgUp)", answerTitleColour);
    }
}

// A frame one DS pixel wide on the cell's last column and row, which the font's glyphs leave
// blank (but for a few descenders), and on the column and row before it, the neighbours' last:
// the glyph inside stays whole. The field starts on the upper screen's second row of cells.
void GameWindow::drawReviewCursor(std::uint32_t* pixels, int pitch) {
    if (!reviewCursor_)
        return;
    const frontend::Rect& upper = textureLayout_.upper;
    const int scale = textureLayout_.scale;
    auto [column, row] = *reviewCursor_;
    int left = std::max(0, column * 8 - 1), right = column * 8 + 8;
    int top = (row + 1) * 8 - 1, bottom = (row + 1) * 8 + 8;
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = upper.y + y0 * scale; y < upper.y + y1 * scale; ++y)
            std::fill(
                pixels + std::size_t(y) * std::size_t(pitch) + std::size_t(upper.x + x0 * scale),
                pixels + std::size_t(y) * std::size_t(pitch) + std::size_t(upper.x + x1 * scale),
                reviewCursorColour);
    };
    fill(left, top, right, top + 1);
    fill(left, bottom - 1, right, bottom);
    fill(left, top, left + 1, bottom);
    fill(right - 1, top, right, bottom);
}

bool GameWindow::present(const host::Screens& screens, bool fresh) {
    if (!notice_.empty() && std::chrono::steady_clock::now() >= noticeUntil_) {
        notice_.clear();
        drawn_.reset();
    }
    if (!answer_.empty() && std::chrono::steady_clock::now() >= answerUntil_)
        hideAnswer();
    frontend::Size size = outputSize();
    arrangement_ = frontend::arrangementFor(layoutChoice_, size, helpLineShown_, sizing());
    frontend::ScreenLayout layout =
        frontend::layoutForWindow(size, helpLineShown_, arrangement_, sizing());
    // Fitted, the texture is the whole factor below the size, and the renderer's smooth step
    // does the rest: each DS pixel stays a square of its colour, only its edges blend.
    int scale = layout.fitted ? std::min(layout.scale, maxScale) : textureScaleFor(layout.scale);
    shownScale_ = layout.scale;
    bool textureFits = texture_ && scale == textureLayout_.scale &&
                       arrangement_ == textureLayout_.arrangement &&
                       helpLineShown_ == (textureLayout_.helpLine.height > 0);
    if (!textureFits && !makeTexture(scale, helpLineShown_, arrangement_))
        return false;
    bool changed = !drawn_ || (fresh && std::memcmp(&screens, drawn_.get(), sizeof screens) != 0);
    // The window keeps what was presented last: the same frame again is neither drawn nor
    // presented, until the system asks for a repaint (an expose, a resize).
    if (!changed && windowHoldsPicture_ && size == windowSize_)
        return false;
    if (changed)
        draw(screens);
    windowHoldsPicture_ = true;
    windowSize_ = size;

    // Black only where the picture is not, rather than a clear of the whole window first.
    frontend::Rect content = layout.content();
    SDL_Rect borders[] = {
        {0, 0, size.width, content.y},
        {0, content.y + content.height, size.width, size.height - content.y - content.height},
        {0, content.y, content.x, content.height},
        {content.x + content.width, content.y, size.width - content.x - content.width,
         content.height},
    };
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    for (const SDL_Rect& border : borders)
        if (border.w > 0 && border.h > 0)
            SDL_RenderFillRect(renderer_.get(), &border);
    SDL_Rect target = toSdl(content);
    SDL_SetTextureScaleMode(texture_.get(),
                            layout.fitted ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
    SDL_RenderPresent(renderer_.get());
    return changed;
}

// A window manager on X11 says so on the root window; Wayland and the rest always have one.
bool GameWindow::hasWindowManager() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_.get(), &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &value) == Success &&
                 type == XA_WINDOW && count == 1;
    if (value != nullptr)
        XFree(value);
    return found;
}

void GameWindow::toggleFullscreen() {
    SDL_Window* window = window_.get();
    windowChanged();
    if (fullscreen_) {
        fullscreen_ = false;
        if (fullscreenByHand_) {
            fullscreenByHand_ = false;
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowSize(window, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
        } else {
            SDL_SetWindowFullscreen(window, 0);
        }
        return;
    }
    fullscreen_ = true;
    if (hasWindowManager()) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // With no window manager nobody acts on a request for fullscreen: the window covers its
    // display itself, and goes back where it was after.
    fullscreenByHand_ = true;
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    SDL_Rect bounds{};
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0)
        return;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
}

} // namespace desktop
