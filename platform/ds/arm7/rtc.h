// The real-time clock, reached over the ARM7's serial clock port.
#pragma once

#include <cstdint>

namespace arm7 {

struct ClockReading {
    std::uint8_t year; // 0-99
    std::uint8_t month, day, weekday;
    std::uint8_t hours; // 0-23
    std::uint8_t minutes, seconds;
};

ClockReading readClock();

// The clock's encodings, kept apart so they read as the chip's data sheet does.
std::uint8_t fromBcd(std::uint8_t value);
std::uint8_t hoursFromClock(std::uint8_t hourByte, bool twentyFourHour);

} // namespace arm7
