#include "game_window.h"

#include <algorithm>
#include <cstring>

#include "ds_colour.h"
#include "options.h"
#include "renderer_choice.h"
#include "screen_layout.h"

namespace desktop {

namespace {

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

} // namespace

std::optional<GameWindow> GameWindow::open(int scale, bool fullscreen, std::string& error) {
    GameWindow made;
    made.rgbOf_.resize(1 << 15);
    for (unsigned pixel = 0; pixel < made.rgbOf_.size(); ++pixel) {
        frontend::Rgb rgb = frontend::rgbOf(std::uint16_t(pixel));
        made.rgbOf_[pixel] =
            std::uint32_t(rgb.red) << 16 | std::uint32_t(rgb.green) << 8 | rgb.blue;
    }

    frontend::Size size = frontend::windowSizeForScale(scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    made.window_.reset(SDL_CreateWindow("zovrantequimbles", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.width, size.height, flags));
    if (!made.window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return std::nullopt;
    }
    SDL_SetWindowMinimumSize(made.window_.get(), frontend::pictureWidth, frontend::pictureHeight);
    // No vsync: the frame pacer sleeps to the DS's own rate, and a present that waits for the
    // display would spin in some drivers and beat against 60 Hz in all of them.
    made.renderer_ = makeRenderer(made.window_.get());
    if (!made.renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return std::nullopt;
    }
    SDL_RendererInfo info{};
    made.software_ = SDL_GetRendererInfo(made.renderer_.get(), &info) == 0 &&
                     (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return made;
}

std::string GameWindow::rendererName() const {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    return info.name != nullptr ? info.name : "";
}

void GameWindow::windowChanged() {
    windowHoldsPicture_ = false;
}

void GameWindow::forgetTexture() {
    windowHoldsPicture_ = false;
    texture_.reset();
    textureScale_ = 0;
    drawn_.reset();
}

bool GameWindow::makeTexture(int scale) {
    forgetTexture();
    frontend::Size size = frontend::windowSizeForScale(scale);
    // No alpha channel, so drawing it is a plain copy, in the format most displays use.
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
    if (!texture_)
        return false;
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    textureScale_ = scale;
    row_.assign(std::size_t(size.width), 0);
    return true;
}

// Scaled here rather than by the renderer: nearest-neighbour by construction on every
// renderer, and a plain copy per frame, which the software renderer does far faster.
void GameWindow::draw(const host::Screens& screens) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0)
        return;
    const int scale = textureScale_;
    const std::size_t rowBytes = row_.size() * sizeof(std::uint32_t);
    auto line = [&](int y) { return static_cast<std::uint8_t*>(pixels) + std::size_t(y) * pitch; };
    int y = 0;
    for (const host::Picture* picture : {&screens.upper, &screens.lower}) {
        for (int sourceY = 0; sourceY < host::screenHeight; ++sourceY) {
            const std::uint16_t* from = picture->data() + sourceY * host::screenWidth;
            std::uint32_t* to = row_.data();
            for (int x = 0; x < host::screenWidth; ++x)
                for (int copy = 0; copy < scale; ++copy)
                    *to++ = rgbOf_[from[x] & 0x7FFF];
            for (int copy = 0; copy < scale; ++copy)
                std::memcpy(line(y++), row_.data(), rowBytes);
        }
        for (int gap = 0; picture == &screens.upper && gap < frontend::screenGap * scale; ++gap)
            std::memset(line(y++), 0, rowBytes);
    }
    SDL_UnlockTexture(texture_.get());
    if (!drawn_)
        drawn_ = std::make_unique<host::Screens>();
    *drawn_ = screens;
}

void GameWindow::present(const host::Screens& screens) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
    frontend::ScreenLayout layout = frontend::layoutForWindow({width, height});
    int scale = textureScaleFor(layout.scale);
    if (scale != textureScale_ && !makeTexture(scale))
        return;
    bool changed = !drawn_ || std::memcmp(&screens, drawn_.get(), sizeof screens) != 0;
    if (changed)
        draw(screens);
    // SDL's software renderer draws straight into the window's own image, which keeps what
    // was drawn: a frame like the last is presented as it stands, without copying it again.
    frontend::Size size{width, height};
    if (software_ && windowHoldsPicture_ && !changed && size == windowSize_) {
        SDL_RenderPresent(renderer_.get());
        return;
    }
    windowHoldsPicture_ = software_;
    windowSize_ = size;

    // Black only where the picture is not, rather than a clear of the whole window first.
    const frontend::Rect& picture = layout.picture;
    SDL_Rect borders[] = {
        {0, 0, width, picture.y},
        {0, picture.y + picture.height, width, height - picture.y - picture.height},
        {0, picture.y, picture.x, picture.height},
        {picture.x + picture.width, picture.y, width - picture.x - picture.width, picture.height},
    };
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    for (const SDL_Rect& border : borders)
        if (border.w > 0 && border.h > 0)
            SDL_RenderFillRect(renderer_.get(), &border);
    SDL_Rect target = toSdl(picture);
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
    SDL_RenderPresent(renderer_.get());
}

void GameWindow::toggleFullscreen() {
    bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

} // namespace desktop
