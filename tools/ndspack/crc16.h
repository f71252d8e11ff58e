// The CRC-16 of the .nds header and banner: reflected polynomial 0xA001, initial value 0xFFFF.
#pragma once

#include <cstdint>
#include <span>

namespace ndspack {

std::uint16_t crc16(std::span<const std::uint8_t> bytes);

} // namespace ndspack
