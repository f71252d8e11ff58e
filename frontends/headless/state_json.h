// The game's state as one JSON object, read from the game's globals between frames.
#pragma once

#include <cstdint>
#include <string>

namespace headless {

// gamesCompleted: games in which the kitten was found, counted by the runner.
std::string gameStateJson(std::uint64_t frame, std::uint64_t gamesCompleted);

} // namespace headless
