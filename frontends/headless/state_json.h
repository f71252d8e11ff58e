// The game's state as one JSON object, read from the game's globals between frames.
#pragma once

#include <cstdint>
#include <string>

namespace frontend {

std::string gameStateJson(std::uint64_t frame);

} // namespace frontend
