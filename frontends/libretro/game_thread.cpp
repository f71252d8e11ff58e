#include "libretro/game_thread.h"

#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace libretro {

namespace {

// The game waits this far below its stack's top, under all its frames (a few kilobytes), so
// that a copy of them put back never reaches the frames it waits in.
constexpr std::size_t parkDepth = GameThread::stackRoom;
// Slack kept between the lowest frame a copy holds and where the game waits.
constexpr std::size_t parkMargin = 256;

// Byte by byte, unseen by AddressSanitizer: stack frames hold its poisoned red zones.
__attribute__((no_sanitize_address)) void copyBytes(char* to, const char* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        to[i] = from[i];
}

// Below handBack's frame: moves the stack pointer down to the fixed depth, and waits there.
// Deeper than that (no game of ours is) it waits where it is, and no copy is taken there.
[[gnu::noinline]] void parkBelow(GameThread* game, char* stackTop, char** parkedLow,
                                 std::size_t* depth) {
    char here = 0;
    char* low = &here;
    std::uintptr_t lowest = reinterpret_cast<std::uintptr_t>(stackTop) - parkDepth;
    std::uintptr_t now = reinterpret_cast<std::uintptr_t>(low);
    *depth = std::size_t(stackTop - low);
    if (now > lowest + parkMargin) {
        *parkedLow = low;
        volatile char* room = static_cast<char*>(__builtin_alloca(now - lowest));
        room[0] = here;
    } else {
        *parkedLow = nullptr;
    }
    game->waitForTurn();
}

} // namespace

void GameThread::start(std::function<frontend::RunResult()> game) {
    stop();
    turn_ = Turn::caller;
    stopping_ = false;
    ended_ = false;
    restoring_ = false;
    result_.reset();
    thread_ = std::thread([this, game = std::move(game)] { runGame(game); });
}

[[gnu::noinline]] void GameThread::runGame(const std::function<frontend::RunResult()>& game) {
    stackTop_ = static_cast<char*>(__builtin_frame_address(0));
    std::optional<frontend::RunResult> result;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return turn_ == Turn::game; });
    }
    if (!stopping_)
        result = game();
    std::lock_guard lock(mutex_);
    if (result && result->end == frontend::RunEnd::modelStop)
        result_ = std::move(result);
    ended_ = true;
    turn_ = Turn::caller;
    changed_.notify_all();
}

void GameThread::advance() {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable() || ended_)
        return;
    turn_ = Turn::game;
    changed_.notify_all();
    changed_.wait(lock, [&] { return turn_ == Turn::caller; });
}

void GameThread::handBack() {
    // Goes on here at a turn, from this frame or, once a copy was put back, from the copy's.
    if (__builtin_setjmp(resume_) == 0)
        parkBelow(this, stackTop_, &parkedLow_, &parkedDepth_);
    if (stopping_)
        throw frontend::StopRun{};
}

void GameThread::waitForTurn() {
    bool restore = false;
    {
        std::unique_lock lock(mutex_);
        turn_ = Turn::caller;
        changed_.notify_all();
        changed_.wait(lock, [&] { return turn_ == Turn::game; });
        restore = restoring_; // even to stop: the frames here may be a copy's now
        restoring_ = false;
    }
    if (restore) {
#if defined(__SANITIZE_ADDRESS__)
        __asan_handle_no_return(); // the frames left behind keep no poisoned red zones
#endif
        __builtin_longjmp(resume_, 1);
    }
}

support::Result<void> GameThread::copyStack(ParkedStack& out) const {
    if (ended_)
        return support::failure("the game has ended");
    if (!parkedLow_)
        return support::failure("the game waits " + std::to_string(parkedDepth_) +
                                " bytes down its stack, deeper than the " +
                                std::to_string(stackRoom - parkMargin) + " a state has room for");
    out.low = reinterpret_cast<std::uintptr_t>(parkedLow_);
    out.frames.resize(std::size_t(stackTop_ - parkedLow_));
    copyBytes(out.frames.data(), parkedLow_, out.frames.size());
    std::memcpy(out.resume, resume_, sizeof resume_);
    return {};
}

void GameThread::restoreStack(const ParkedStack& from) {
    char* low = reinterpret_cast<char*>(from.low);
    copyBytes(low, from.frames.data(), from.frames.size());
    std::memcpy(resume_, from.resume, sizeof resume_);
    parkedLow_ = low;
    restoring_ = true;
}

void GameThread::stop() {
    if (!thread_.joinable())
        return;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        turn_ = Turn::game;
        changed_.notify_all();
        // Waits for ended_ and not for the turn, so that the game has left its loop before the
        // join.
        changed_.wait(lock, [&] { return ended_; });
    }
    thread_.join();
}

} // namespace libretro
