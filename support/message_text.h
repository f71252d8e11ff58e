// Text that our programs echo back to the user inside a one-line message: what the user gave
// (a flag, a path, a clock, a script token) can neither break the line, drive the terminal nor
// fill the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support {

// How much of one argument a message shows.
constexpr std::size_t echoedArgumentLimit = 100;

// Control characters, C0 and C1, the bidirectional controls and bytes that are not well-formed
// UTF-8 become '?', so that what the user gave cannot break the line, drive the terminal or
// show the message in another order.
std::string oneLine(std::string_view text);
// At most `limit` bytes of `text`, never ending inside a UTF-8 character, and "..." after a
// cut, so the reader knows there was more.
std::string cutArgument(std::string_view text, std::size_t limit = echoedArgumentLimit);
// An argument inside a message: one line, cut, quoted.
std::string quotedArgument(std::string_view text, std::size_t limit = echoedArgumentLimit);

} // namespace support
