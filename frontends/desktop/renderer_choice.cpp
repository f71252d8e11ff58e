#include "desktop/renderer_choice.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace desktop {

namespace {

constexpr unsigned glRenderer = 0x1F01; // GL_RENDERER, for glGetString

bool hasGpuDevice() {
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidiactl", error))
        return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

// True for Mesa's llvmpipe and softpipe and the like: OpenGL drawn by the CPU.
bool rasterisesOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(glRenderer) : nullptr;
    if (name == nullptr)
        return false;
    std::string_view text(reinterpret_cast<const char*>(name));
    for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (text.find(software) != std::string_view::npos)
            return true;
    return false;
}

RendererHandle softwareRenderer(SDL_Window* window) {
    // The window's own framebuffer rather than SDL's default of an OpenGL texture behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return RendererHandle(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
}

} // namespace

RendererHandle makeRenderer(SDL_Window* window) {
    const char* chosen = std::getenv("SDL_RENDER_DRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only X11 has a framebuffer of its own for SDL to draw into.
    bool ours = (chosen == nullptr || chosen[0] == '\0') && driver != nullptr &&
                std::strcmp(driver, "x11") == 0;
    if (ours && !hasGpuDevice())
        if (RendererHandle software = softwareRenderer(window))
            return software;
    RendererHandle renderer(SDL_CreateRenderer(window, -1, 0));
    if (renderer && ours && rasterisesOnCpu(renderer.get())) {
        renderer.reset();
        if (RendererHandle software = softwareRenderer(window))
            return software;
        renderer.reset(SDL_CreateRenderer(window, -1, 0));
    }
    return renderer;
}

} // namespace desktop
