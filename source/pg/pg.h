// A double-buffered 16-bit bitmap on the main engine and the routines that draw into it.
// Pixels: bits 0-4 red, 5-9 green, 10-14 blue, bit 15 set for a visible pixel.
#pragma once

#include <cstdint>

extern std::uint16_t* frontBuffer; // on display
extern std::uint16_t* backBuffer;  // drawn into

void pgInit();
void pgWaitV();
void pgWaitVn(std::uint32_t count);
void pgScreenFlip();
void pgScreenFlipV();
std::uint8_t* pgGetVramAddr(std::uint32_t x, std::uint32_t y);
void pgPutPoint(std::uint32_t x, std::uint32_t y, std::uint32_t color);
void pgPutLine(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
               std::uint32_t color);
std::uint32_t pgRGB(std::uint32_t r, std::uint32_t g, std::uint32_t b);
void pgFillvram(std::uint32_t color);
void pgBitBlt(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t mag,
              const std::uint16_t* d);
void pgSpriteBlt(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t mag,
                 const std::uint16_t* d);

void pgPutChar(std::uint32_t x, std::uint32_t y, std::uint32_t color, std::uint32_t bgcolor,
               std::uint8_t ch, std::uint8_t drawfg, std::uint8_t drawbg, std::uint8_t mag);
void pgPrint(std::uint32_t x, std::uint32_t y, std::uint32_t color, const char* str);
void pgPrint2(std::uint32_t x, std::uint32_t y, std::uint32_t color, const char* str);
void pgPrint4(std::uint32_t x, std::uint32_t y, std::uint32_t color, const char* str);
