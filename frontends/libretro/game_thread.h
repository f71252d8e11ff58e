// The game's loop never returns, and libretro asks for one frame per call: the game runs in a
// thread of its own, and the turn passes between it and the caller once a frame. Only one of
// the two runs at any moment, so the model's globals need no other guard; the same code serves
// Linux, on any processor, and Windows.
//
// While the game waits for its turn, its stack can be copied and a copy put back: the game
// then goes on from where the copy was taken. It waits below a fixed depth of its stack, under
// every frame a copy holds, so that putting one back never touches the frames it waits in.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/game_run.h"
#include "support/result.h"

namespace libretro {

// The game's stack where it waited for its turn: its frames and where to go on in them.
struct ParkedStack {
    std::uintptr_t low = 0; // the lowest address copied; the copy runs to the stack's top
    std::string frames;
    void* resume[5] = {}; // __builtin_setjmp's buffer
};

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

    // While the game waits in handBack: a copy of its stack, or why there is none (it waits
    // deeper than stackRoom, so that a copy could reach the frames it waits in).
    support::Result<void> copyStack(ParkedStack& out) const;
    // Puts a copy of this same game's stack back: at its next turn the game goes on from there.
    void restoreStack(const ParkedStack& from);

    // Called in the game's thread only.
    void waitForTurn();

    // How far below its top the game waits: room enough for all its frames.
    static constexpr std::size_t stackRoom = 64 * 1024;

  private:
    void runGame(const std::function<frontend::RunResult()>& game);

    enum class Turn { caller, game };
    std::mutex mutex_;
    std::condition_variable changed_;
    Turn turn_ = Turn::caller;
    bool stopping_ = false;
    bool ended_ = false; // the thread's function has returned
    bool restoring_ = false;
    std::optional<frontend::RunResult> result_;
    std::thread thread_;

    // The game's stack: its top (frames above stay for the whole run) and, while it waits,
    // the lowest address of its frames and where handBack goes on.
    char* stackTop_ = nullptr;
    char* parkedLow_ = nullptr;
    std::size_t parkedDepth_ = 0; // how far below the top it waits
    void* resume_[5] = {};
};

} // namespace libretro
