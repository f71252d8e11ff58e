/*
 * Passes a single turn between the game's thread and its caller, with one mutex and one condition
 * variable guarding who holds it. advance() gives the turn away and sleeps until handBack(), or
 * the end of the game, returns it. Once ended_ is set, advance() returns at once and the thread
 * only waits to be joined.
 */
#include "libretro/game_thread.h"

namespace libretro {

void GameThread::start(std::function<frontend::RunResult()> game) {
    stop();
    turn_ = Turn::caller;
    stopping_ = false;
    ended_ = false;
    result_.reset();
    thread_ = std::thread([this, game = std::move(game)] {
        std::optional<frontend::RunResult> result;
        {
            // The lock is let go before the game runs, because handBack() takes it again from
            // inside the game.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return turn_ == Turn::game; });
        }
        if (!stopping_)
            result = game();
        std::lock_guard lock(mutex_);
        // Only an end by modelStop is kept; after any other end result() stays empty.
        if (result && result->end == frontend::RunEnd::modelStop)
            result_ = std::move(result);
        ended_ = true;
        turn_ = Turn::caller;
        changed_.notify_all();
    });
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
    std::unique_lock lock(mutex_);
    turn_ = Turn::caller;
    changed_.notify_all();
    changed_.wait(lock, [&] { return turn_ == Turn::game; });
    if (stopping_)
        throw frontend::StopRun{};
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
