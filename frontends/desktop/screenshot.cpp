#include "desktop/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "common/png_file.h"
#include "support/message_text.h"

namespace desktop {

namespace {

constexpr int maxAttempts = 100;

} // namespace

std::string screenshotName(const std::tm& when, int attempt) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    // The longest name, with "-100" before ".png", is 40 characters, so it fits with its NUL.
    char name[64];
    if (attempt > 1)
        std::snprintf(name, sizeof name, "zovrantequimbles-%s-%d.png", stamp, attempt);
    else
        std::snprintf(name, sizeof name, "zovrantequimbles-%s.png", stamp);
    return name;
}

support::Result<std::string> saveScreenshot(const host::Screens& screens,
                                            const std::string& folder) {
    std::filesystem::path into = std::filesystem::path(folder) / "zovrantequimbles";
    std::error_code made;
    std::filesystem::create_directories(into, made);
    if (made)
        return support::failure("cannot make the screenshot folder " +
                                support::quotedArgument(into.string()) + ": " + made.message());
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        std::string name = (into / screenshotName(local, attempt)).string();
        std::error_code ignored;
        if (std::filesystem::exists(std::filesystem::symlink_status(name, ignored)))
            continue;
        support::Result<frontend::PendingPng> png =
            frontend::PendingPng::open(name, /*keepExisting=*/true);
        if (!png)
            return png.failure();
        if (support::Result<void> written = png->commit(screens); !written) {
            if (png->lastErrorNumber() == EEXIST)
                continue; // taken meanwhile: the next name
            return written.failure();
        }
        std::filesystem::path path = std::filesystem::absolute(name, ignored);
        return path.empty() ? name : path.string();
    }
    return support::failure("no free screenshot name for this second");
}

} // namespace desktop
