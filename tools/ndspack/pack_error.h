// What goes wrong with the packer's input: one line for the user, never a half-written file.
#pragma once

#include <stdexcept>

namespace ndspack {

struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace ndspack
