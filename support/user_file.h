// Reading a small file the user keeps for us (the window's settings, user-dirs.dirs). It is
// opened without blocking and taken only if it is a regular file, so a FIFO or a device in
// its place is refused at once with the reason instead of hanging the program.
#pragma once

#include <cstddef>
#include <string>

namespace support {

struct UserFile {
    enum class Outcome { read, missing, refused } outcome = Outcome::missing;
    std::string text;   // all of it, when read
    std::string reason; // why it was refused: the system's words, or what it is instead
};

// At most `limit` bytes are taken: a larger file is refused.
UserFile readUserFile(const std::string& path, std::size_t limit);

} // namespace support
