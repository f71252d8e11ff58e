// How the game reaches the hardware on the host model: every register access goes through the
// model's address decoder, and a DS memory address becomes a pointer into the model's memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

std::uint8_t ioRead8(std::uint32_t address);
std::uint16_t ioRead16(std::uint32_t address);
std::uint32_t ioRead32(std::uint32_t address);
void ioWrite8(std::uint32_t address, std::uint8_t value);
void ioWrite16(std::uint32_t address, std::uint16_t value);
void ioWrite32(std::uint32_t address, std::uint32_t value);

// Host storage behind a DS address in palette memory, mapped VRAM or the transfer region.
void* dsAddress(std::uint32_t address);

// What takes the DS's time where the game does not look at the clock: each is charged as it
// happens, at its cost on the DS (cost_table.cpp says how each was measured), so that a flip
// or a key read lands in the frame it lands in on the DS.
enum class Cost {
    fill,             // pgFillvram: 65,536 pixels
    printCall,        // pgPrint, pgPrint2 or pgPrint4, before its glyphs
    glyph1x,          // a glyph drawn at 1x, no pixel set
    glyph2x,          // at 2x
    glyph4x,          // at 4x
    glyphPixel,       // a pixel a glyph writes, at any size
    lineCall,         // pgPutLine, before its pixels
    linePixel,        // a pixel of a line
    iprintfCall,      // iprintf, before its text
    consoleByte,      // a byte through the console
    consoleCharacter, // a character put on the console's map
    consoleClear,     // "\033[2J": every cell blanked
    consoleScroll,    // the console moved up a row
    consoleInit,      // consoleInitDefault: the font's tiles and a blank map
    sprintfCall,      // sprintf of one character
    randCall,         // the generator
    dmaHalfword,      // a halfword copied by dmaCopy
};
inline constexpr std::size_t costKinds = std::size_t(Cost::dmaHalfword) + 1;

// Time in 1/256 ticks of the 33.513982 MHz bus clock, 2,130 ticks to a line.
inline constexpr std::uint32_t costUnitsPerTick = 256;
inline constexpr std::uint32_t busTicksPerLine = 2130;
inline constexpr std::uint64_t lineTime = std::uint64_t(busTicksPerLine) * costUnitsPerTick;
extern const std::uint32_t costTable[costKinds]; // cost_table.cpp
extern std::uint64_t timeInLine;                 // spent since the current line began
void endSpentLines();                            // the lines timeInLine has run past

// Charged where it happens; a line ends only once the time reaches it.
inline void spend(Cost what, std::uint32_t count) {
    timeInLine += std::uint64_t(costTable[std::size_t(what)]) * count;
    if (timeInLine >= lineTime)
        endSpentLines();
}

template <typename T> T ioRead(std::uint32_t address);
template <> inline std::uint8_t ioRead(std::uint32_t a) {
    return ioRead8(a);
}
template <> inline std::uint16_t ioRead(std::uint32_t a) {
    return ioRead16(a);
}
template <> inline std::uint32_t ioRead(std::uint32_t a) {
    return ioRead32(a);
}
inline void ioWrite(std::uint32_t a, std::uint8_t v) {
    ioWrite8(a, v);
}
inline void ioWrite(std::uint32_t a, std::uint16_t v) {
    ioWrite16(a, v);
}
inline void ioWrite(std::uint32_t a, std::uint32_t v) {
    ioWrite32(a, v);
}

// Stands where the DS has a volatile register: reads and writes reach the decoder.
template <typename T> class IoRegister {
  public:
    explicit constexpr IoRegister(std::uint32_t address) : address_(address) {}
    operator T() const { return ioRead<T>(address_); }
    const IoRegister& operator=(T value) const {
        ioWrite(address_, value);
        return *this;
    }
    const IoRegister& operator|=(T bits) const { return *this = T(T(*this) | bits); }
    const IoRegister& operator&=(T bits) const { return *this = T(T(*this) & bits); }
    const IoRegister& operator^=(T bits) const { return *this = T(T(*this) ^ bits); }

  private:
    std::uint32_t address_;
};

} // namespace host

#define DS_REG8(address) (::host::IoRegister<std::uint8_t>{address})
#define DS_REG16(address) (::host::IoRegister<std::uint16_t>{address})
#define DS_REG32(address) (::host::IoRegister<std::uint32_t>{address})
#define DS_PTR8(address) (static_cast<std::uint8_t*>(::host::dsAddress(address)))
#define DS_PTR16(address) (static_cast<std::uint16_t*>(::host::dsAddress(address)))
#define DS_SPEND(what, count) (::host::spend(::host::Cost::what, count))
