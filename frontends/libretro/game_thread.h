// The game's loop never returns, and libretro asks for one frame per call: the game runs in a
// thread of its own, and the turn passes between it and the caller once a frame. Only one of
// the two runs at any moment, so the model's globals need no other guard; the same code serves
// Linux, on any processor, and Windows.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/game_run.h"

namespace libretro {

class GameThread {
  public:
    GameThread() = default;
    GameThread(const GameThread&) = delete;
    GameThread& operator=(const GameThread&) = delete;
    ~GameThread() { stop(); }

    // Starts `game` in a new thread, which waits for its first turn.
    void start(std::function<frontend::RunResult()> game);
    // Gives the game its turn and waits until it hands it back or ends.
    void advance();
    // In the game's thread (a frame hook): hands the turn back and waits for the next. Throws
    // frontend::StopRun once stop() has been called, to end the game where it stands.
    void handBack();
    // Ends the game, wherever it waits, and the thread.
    void stop();

    // Set once the game has ended by itself (the model refused something).
    const std::optional<frontend::RunResult>& result() const { return result_; }

  private:
    enum class Turn { caller, game };
    std::mutex mutex_;
    std::condition_variable changed_;
    Turn turn_ = Turn::caller;
    bool stopping_ = false;
    bool ended_ = false; // the thread's function has returned
    std::optional<frontend::RunResult> result_;
    std::thread thread_;
};

} // namespace libretro
