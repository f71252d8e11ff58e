// The sixteen object colours, in the order of the classic text-mode palette.
#pragma once

#include <cstdint>

extern const std::uint16_t colorTable[16];
