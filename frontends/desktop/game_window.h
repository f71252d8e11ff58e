// The window and what is drawn in it: both screens, stacked or side by side, scaled by whole
// factors, with a dark gap between them and the help line under them, on black; F1's key list
// over them; a notice for a few seconds in the help line's place.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/colour_scheme.h"
#include "common/screen_layout.h"
#include "desktop/sdl_handles.h"
#include "host_model.h"
#include "support/result.h"

namespace desktop {

struct WindowRequest {
    std::optional<int> scale; // in real pixels; none: the largest that fits the display
    bool fullscreen = false;
    bool helpLine = true; // under the screens
    frontend::LayoutChoice layout = frontend::LayoutChoice::automatic;
    frontend::ColourScheme colours = frontend::ColourScheme::ds;
    bool fit = false; // windowed too, the largest size that fits rather than a whole factor
};

class GameWindow {
  public:
    // Fails with SDL's reason if the window could not be made. A scale too large for the
    // display is lowered, with a line for the user in `notice`.
    static support::Result<GameWindow> open(const WindowRequest& request, std::string& notice);

    // Shows a frame: only when it differs from the one on screen, or the window needs a
    // repaint; an unchanged frame costs nothing. `fresh` is false when the model made no new
    // picture for this frame (it is the last one again), which spares the comparison. True when
    // the picture changed.
    bool present(const host::Screens& screens, bool fresh = true);
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // The renderer lost its textures (a driver reset): draw the texture anew.
    void forgetTexture();
    // The window was shown, exposed, resized or the like: draw it whole at the next frame.
    void windowChanged();
    void setHelp(std::vector<std::string> helpLine, std::vector<std::string> keyList);
    void showHelpLine(bool shown);
    bool helpLineShown() const { return helpLineShown_; }
    void toggleKeyList();
    // F1's list, as set.
    const std::vector<std::string>& keyList() const { return keyList_; }
    // Moves F1's list, where it does not fit, by `lines` (negative: back), within its ends.
    void scrollKeyList(int lines);
    // The lines F1's list moves by a page.
    int keyListPage() const;
    // An answer in words over the lower screen (which is often empty), in lines that fit it,
    // until `lasting` has passed or hideAnswer; a new one replaces it. Its lines after the
    // title are set `advance` font pixels a character (7: close, for rows of the field).
    void showAnswer(std::vector<std::string> lines, std::chrono::milliseconds lasting,
                    int advance = 8);
    void hideAnswer();
    bool answerShown() const { return !answer_.empty(); }
    // Whether the answer has more lines than its panel shows at once.
    bool answerScrolls() const;
    // Moves the answer by `lines`, within its ends, and gives it `lasting` again to be read.
    void scrollAnswer(int lines, std::chrono::milliseconds lasting);
    int answerPage() const;
    // An outline around the field's cell (column, row, from 0) on the upper screen, drawn
    // over the picture, which screenshots and recordings keep as the DS shows it; none hides it.
    void showReviewCursor(std::optional<std::pair<int, int>> cell);
    // Trouble over the top of the picture, in white on red, such as a recording that cannot
    // be written, until it is set empty again.
    void setWarning(const std::string& warning);
    bool keyListShown() const { return keyListShown_; }
    // Stacked to side by side or back, the window fitted to it unless fullscreen; the choice is
    // automatic again where it is the one the window would take by itself.
    void switchLayout();
    frontend::Arrangement arrangement() const { return arrangement_; }
    // Automatic until F9 chooses the other arrangement.
    frontend::LayoutChoice layoutChoice() const { return layoutChoice_; }
    // Lines said in the help line's place (over the foot of the lower screen while the line
    // is hidden) for `lasting`; a new notice replaces the one shown.
    void showNotice(std::vector<std::string> lines, std::chrono::milliseconds lasting);
    // The renderer SDL chose, for the record.
    std::string rendererName() const;

  private:
    GameWindow() = default;
    bool makeTexture(int scale, bool helpLine, frontend::Arrangement arrangement);
    // The display's usable area in window coordinates and the real pixels per coordinate.
    SDL_Rect usableArea(int display) const;
    void fitWindow(int scale, int pixelsPerPoint, const SDL_Rect& usable);
    void draw(const host::Screens& screens);
    void drawOverlays(std::uint32_t* pixels, int pitch);
    void drawWarning(std::uint32_t* pixels, int pitch);
    void drawHelpLine(std::uint32_t* pixels, int pitch);
    void drawKeyList(std::uint32_t* pixels, int pitch);
    void drawAnswer(std::uint32_t* pixels, int pitch);
    void drawReviewCursor(std::uint32_t* pixels, int pitch);
    int keyListCapacity(bool scrolling) const;
    bool hasWindowManager() const;
    frontend::Size outputSize() const;

    WindowHandle window_;
    RendererHandle renderer_;
    TextureHandle texture_; // picture, gap and help line, as textureLayout_ places them
    frontend::ScreenLayout textureLayout_;
    int shownScale_ = 0; // the picture's scale in the window, in real pixels
    frontend::LayoutChoice layoutChoice_ = frontend::LayoutChoice::automatic;
    std::optional<int> askedScale_;
    bool fitAsked_ = false;
    // Fullscreen always fits: whole factors alone would leave wide borders.
    frontend::Sizing sizing() const {
        return fitAsked_ || fullscreen_ ? frontend::Sizing::fit : frontend::Sizing::whole;
    }
    frontend::Arrangement arrangement_ = frontend::Arrangement::stacked; // as last laid out
    std::vector<std::string> notice_;
    std::chrono::steady_clock::time_point noticeUntil_;
    std::unique_ptr<host::Screens> drawn_; // what the texture shows; none when out of date
    std::vector<std::uint32_t> rgbOf_;     // BGR555 to XRGB8888
    std::vector<std::uint32_t> row_;       // one scaled line
    bool windowHoldsPicture_ = false;      // the window shows drawn_ as laid out
    frontend::Size windowSize_;            // the size it was drawn for
    std::vector<std::string> helpLine_;
    std::vector<std::string> keyList_;
    bool helpLineShown_ = true;
    bool keyListShown_ = false;
    int keyListScroll_ = 0; // lines of the list, after its title, scrolled past
    std::vector<std::string> answer_;
    std::chrono::steady_clock::time_point answerUntil_;
    int answerScroll_ = 0;
    int answerAdvance_ = 8;
    std::optional<std::pair<int, int>> reviewCursor_;
    std::string warning_;
    bool fullscreen_ = false;
    bool fullscreenByHand_ = false; // no window manager: the window itself covers the display
    SDL_Rect windowed_{};           // where it was before fullscreen by hand
};

} // namespace desktop
