// The rules the game's world model keeps during play, read from the game's globals. The runner
// checks them between passes; the game itself never looks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace headless {

// The first rule the model breaks, in words; nothing when every rule holds. Meaningful once
// objectsInit has run and while a game is in play (the ending moves robot and kitten).
std::optional<std::string> worldViolation();
// "broken rule at frame N: " and the first broken rule, as the runner and the soak report it.
std::optional<std::string> brokenRuleAt(std::uint64_t frame);

} // namespace headless
