// The window and what is drawn in it: both screens, scaled by whole factors, on black.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_model.h"
#include "screen_layout.h"
#include "sdl_handles.h"

namespace desktop {

class GameWindow {
  public:
    // nullopt with SDL's reason if the window could not be made.
    static std::optional<GameWindow> open(int scale, bool fullscreen, std::string& error);

    // Shows a frame. Drawing in the texture is only done when the picture or the scale changed.
    void present(const host::Screens& screens);
    void toggleFullscreen();
    // The renderer lost its textures (a driver reset): draw the texture anew.
    void forgetTexture();
    // The window was shown, exposed, resized or the like: draw it whole at the next frame.
    void windowChanged();
    // The renderer SDL chose, for the record.
    std::string rendererName() const;

  private:
    GameWindow() = default;
    bool makeTexture(int scale);
    void draw(const host::Screens& screens);

    WindowHandle window_;
    RendererHandle renderer_;
    TextureHandle texture_; // the whole picture, gap included, at textureScale_
    int textureScale_ = 0;
    std::unique_ptr<host::Screens> drawn_; // what the texture shows; none when out of date
    std::vector<std::uint32_t> rgbOf_;     // BGR555 to XRGB8888
    std::vector<std::uint32_t> row_;       // one scaled line
    bool software_ = false;                // SDL's software renderer
    bool windowHoldsPicture_ = false;      // software only: the window shows drawn_ as laid out
    frontend::Size windowSize_;            // the size it was drawn for
};

} // namespace desktop
