// Figures for the host model running the game headless with no pacing: emulated frames per
// second over a long scripted session, and the time one draw_gamescreen takes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/game_run.h"
#include "ds_services.h"
#include "host_model.h"
#include "pg/pg.h"
#include "robot/robot.h"

namespace {

using Clock = std::chrono::steady_clock;

// Steers the robot towards the kitten, sidestepping at random, and presses Start whenever a
// screen waits for it: every game ends and the next begins.
std::uint16_t autopilot(std::uint64_t frame) {
    static std::uint64_t random = 1;
    if (frame % 8 >= 4)
        return 0;
    random = random * 6364136223846793005ULL + 1442695040888963407ULL;
    if (kittenFound || robot.character != '#' || (frame / 8) % 64 == 63)
        return KEY_START;
    int dx = kitten.x - robot.x, dy = kitten.y - robot.y;
    if ((random >> 60) < 4) // one step in four at random
        return std::uint16_t(KEY_RIGHT << ((random >> 40) % 4));
    if (dx != 0 && (dy == 0 || (random >> 50) % 2))
        return dx > 0 ? KEY_RIGHT : KEY_LEFT;
    return dy > 0 ? KEY_DOWN : KEY_UP;
}

double framesPerSecond(std::uint64_t frames, host::FramesRead read, int& games) {
    games = 0;
    host::setFramesRead(read);
    host::setKeySource(autopilot);
    host::setFrameHook([frames](std::uint64_t done, const host::Screens&) {
        if (done >= frames)
            throw frontend::StopRun{};
    });
    int* gamesSeen = &games;
    host::setVBlankWaitHook([gamesSeen](std::uint64_t) {
        static int wasFound = 0;
        if (kittenFound && !wasFound)
            ++*gamesSeen;
        wasFound = kittenFound;
    });
    Clock::time_point start = Clock::now();
    frontend::runGame({12, 34, 56});
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    host::setVBlankWaitHook(nullptr);
    host::setFramesRead(host::FramesRead::every());
    return double(host::framesCompleted()) / seconds;
}

double drawMicroseconds(int repeats) {
    host::powerOn({12, 34, 56});
    pgInit();
    srand(795192);
    objectsInit();
    showMessage("A wind-up mouse that has wound down and is thinking it over.");
    Clock::time_point start = Clock::now();
    for (int i = 0; i < repeats; ++i)
        draw_gamescreen();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repeats;
}

} // namespace

// usage: game_bench [FRAMES] [every|last|both]; one mode alone is for profilers.
int main(int argc, char** argv) {
    std::uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 300000;
    std::string modes = argc > 2 ? argv[2] : "both";
    int games = 0;
    if (modes == "every" || modes == "both") {
        double fps = framesPerSecond(frames, host::FramesRead::every(), games);
        std::printf("emulated frames per second, every frame read: %.0f (%llu frames, %d games)\n",
                    fps, (unsigned long long)frames, games);
    }
    if (modes == "last" || modes == "both") {
        double fps = framesPerSecond(frames, host::FramesRead::only(frames), games);
        std::printf("emulated frames per second, last frame read: %.0f (%llu frames, %d games)\n",
                    fps, (unsigned long long)frames, games);
    }
    if (modes == "both")
        std::printf("draw_gamescreen: %.2f us\n", drawMicroseconds(20000));
    return 0;
}
