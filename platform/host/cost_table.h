// The DS's cost of each thing the host model charges time for, in 1/256 bus ticks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ds_access.h"

namespace host {

inline constexpr std::uint32_t costUnitsPerTick = 256;
inline constexpr std::uint32_t busTicksPerLine = 2130;
inline constexpr std::size_t costKinds = std::size_t(Cost::dmaHalfword) + 1;

extern const std::array<std::uint32_t, costKinds> costTable;

} // namespace host
