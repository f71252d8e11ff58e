// SDL objects owned by C++ handles, so that every exit path frees them in the right order.
#pragma once

#include <SDL.h>

#include <memory>

namespace desktop {

struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;
using ControllerHandle = std::unique_ptr<SDL_GameController, SdlDeleter>;

// SDL itself, from a successful SDL_Init to SDL_Quit. Made first, so it is gone last.
class SdlLibrary {
  public:
    explicit SdlLibrary(Uint32 subsystems) : ready_(SDL_Init(subsystems) == 0) {}
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
    ~SdlLibrary() { SDL_Quit(); }
    bool ready() const { return ready_; }

  private:
    bool ready_;
};

} // namespace desktop
