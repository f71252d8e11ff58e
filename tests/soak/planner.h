// Plays soak games live on the host model and writes down what it pressed as a key script:
// random presses of every key and combination, then a walk to the kitten planned from where
// the robot, kitten and items stand (the positions --state reports), Start through the
// ending, and on into the next game.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/key_script.h"

namespace soak {

class Planner {
  public:
    // sweepEnding: Start at a frame of the found-kitten animation or the ending's wait that
    // moves on by one each game, from this offset, instead of where chance puts it.
    Planner(std::uint64_t seed, std::uint64_t games,
            std::optional<std::uint64_t> sweepEnding = std::nullopt);

    // The model's key source: plans more keys when the game reads past what is planned.
    std::uint16_t keysAt(std::uint64_t frame);
    // The end of every pass of play.
    void afterPass();
    // True once the planned games are done and the script has run out.
    bool finished(std::uint64_t framesCompleted) const;

    const std::string& scriptText() const { return text_; }
    const frontend::KeyScript& script() const { return script_; }
    std::uint64_t gamesCompleted() const { return gamesCompleted_; }
    std::uint64_t passes() const { return passes_; }

  private:
    void plan(std::uint64_t frame);
    void planStart();
    void planRandomPresses();
    void planWalk();
    void append(const std::string& tokens);
    std::string randomKeys(bool allowStart);
    std::uint64_t below(std::uint64_t limit) { return random_() % limit; }

    std::mt19937_64 random_;
    std::uint64_t games_;
    std::optional<std::uint64_t> sweepEnding_;
    std::uint64_t sweptAfter_ = 0; // the games completed when Start was last swept
    frontend::KeyScript script_;
    std::string text_;
    std::uint64_t gamesCompleted_ = 0;
    std::uint64_t passes_ = 0;
    bool waitingForStart_ = true; // the title, or an ending
    bool finishing_ = false;
    unsigned long long gameRandCalls_ = ~0ull; // the game being planned, by its generator use
    bool pressedAtRandom_ = false;
    int walks_ = 0; // in the game being planned
};

} // namespace soak
