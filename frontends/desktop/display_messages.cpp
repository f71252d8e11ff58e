#include "desktop/display_messages.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace desktop {

namespace {

void dropSdlMessage(void*, int, SDL_LogPriority, const char*) {}

// Built once, before any display is lost: the handler may only write it and end.
std::string lostDisplayLine;
int lostDisplayStatus = 1;
std::function<void()> lostDisplayLastWords;

// Xlib's I/O error handler, as SDL's X11 driver loads it: int handler(Display*).
int onLostDisplay(void*) {
    if (lostDisplayLastWords)
        lostDisplayLastWords();
    ssize_t ignored = ::write(STDERR_FILENO, lostDisplayLine.data(), lostDisplayLine.size());
    (void)ignored;
    std::_Exit(lostDisplayStatus);
}

} // namespace

LibraryMessagesSilenced::LibraryMessagesSilenced() {
    SDL_LogSetOutputFunction(dropSdlMessage, nullptr);
    std::fflush(stderr);
    int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0)
        return;
    savedStderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedStderr_ >= 0)
        ::dup2(nowhere, STDERR_FILENO);
    ::close(nowhere);
}

LibraryMessagesSilenced::~LibraryMessagesSilenced() {
    if (savedStderr_ < 0)
        return;
    std::fflush(stderr);
    ::dup2(savedStderr_, STDERR_FILENO);
    ::close(savedStderr_);
}

void endOnLostDisplay(const char* program, int status, std::function<void()> lastWords) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0)
        return;
    // SDL loads Xlib itself, at run time; the handler goes into that same library.
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    auto setHandler = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
    if (setHandler != nullptr) {
        lostDisplayLine = std::string(program) + ": lost the connection to the display\n";
        lostDisplayStatus = status;
        lostDisplayLastWords = std::move(lastWords);
        setHandler(onLostDisplay);
    }
    ::dlclose(xlib); // RTLD_NOLOAD took a reference of its own; SDL's keeps Xlib loaded
}

} // namespace desktop
