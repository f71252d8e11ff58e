// How the game reaches the hardware on a real DS: a register is a volatile object at its
// address, and a DS address is a plain pointer.
#pragma once

#include <cstdint>

#define DS_REG8(address) (*reinterpret_cast<volatile std::uint8_t*>(address))
#define DS_REG16(address) (*reinterpret_cast<volatile std::uint16_t*>(address))
#define DS_REG32(address) (*reinterpret_cast<volatile std::uint32_t*>(address))
#define DS_PTR8(address) (reinterpret_cast<std::uint8_t*>(address))
#define DS_PTR16(address) (reinterpret_cast<std::uint16_t*>(address))
// Time passes by itself on a DS: nothing to charge.
#define DS_SPEND(what, count) ((void)0)
