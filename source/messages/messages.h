#pragma once

// The catalogue of item descriptions; each item of a game carries a different one.
inline constexpr int messageCount = 252;
extern const char* const messages[252];
