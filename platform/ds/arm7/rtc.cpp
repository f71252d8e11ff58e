// Bit-banged transfers with the real-time clock: select the chip, send a command byte, then
// read its data bytes; each byte goes least significant bit first, one bit per clock pulse.
#include "rtc.h"

#include "ds_access.h"

namespace arm7 {

namespace {

#define RTC_PORT DS_REG16(0x04000138)

// Port bits: the line levels, then which lines the ARM7 drives.
constexpr std::uint16_t dataLine = 1 << 0;
constexpr std::uint16_t clockLine = 1 << 1;
constexpr std::uint16_t selectLine = 1 << 2;
constexpr std::uint16_t driveData = 1 << 4;
constexpr std::uint16_t driveClock = 1 << 5;
constexpr std::uint16_t driveSelect = 1 << 6;

constexpr std::uint8_t readCommand(int command) {
    return std::uint8_t(0x06 | (command << 4) | 0x80);
}
constexpr int statusRegister1 = 0;
constexpr int dateAndTime = 2;
constexpr std::uint8_t twentyFourHourMode = 0x02; // in status register 1

// The chip wants a few microseconds between line changes: some slow reads of the port.
void settle() {
    for (int i = 0; i < 16; ++i)
        asm volatile("" ::"r"(RTC_PORT));
}

void setLines(std::uint16_t value) {
    RTC_PORT = value;
    settle();
}

void beginTransfer() {
    setLines(driveSelect | driveClock | clockLine);
    setLines(driveSelect | driveClock | clockLine | selectLine);
}

void endTransfer() {
    setLines(driveSelect | driveClock | clockLine);
}

void sendByte(std::uint8_t value) {
    constexpr std::uint16_t lines = driveSelect | driveClock | driveData | selectLine;
    for (int bit = 0; bit < 8; ++bit) {
        std::uint16_t data = (value >> bit) & dataLine;
        setLines(lines | data);
        setLines(lines | data | clockLine);
    }
}

std::uint8_t receiveByte() {
    constexpr std::uint16_t lines = driveSelect | driveClock | selectLine;
    std::uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        setLines(lines);
        setLines(lines | clockLine);
        if (RTC_PORT & dataLine)
            value = std::uint8_t(value | (1 << bit));
    }
    return value;
}

void readRegister(int command, std::uint8_t* bytes, int count) {
    beginTransfer();
    sendByte(readCommand(command));
    for (int i = 0; i < count; ++i)
        bytes[i] = receiveByte();
    endTransfer();
}

} // namespace

std::uint8_t fromBcd(std::uint8_t value) {
    return std::uint8_t((value >> 4) * 10 + (value & 0x0F));
}

// In either mode the chip sets bit 6 from noon on; in 12-hour mode the hour counts 0-11.
std::uint8_t hoursFromClock(std::uint8_t hourByte, bool twentyFourHour) {
    std::uint8_t hours = fromBcd(hourByte & 0x3F);
    if (twentyFourHour)
        return hours;
    bool afternoon = (hourByte & 0x40) != 0;
    return std::uint8_t(hours % 12 + (afternoon ? 12 : 0));
}

ClockReading readClock() {
    std::uint8_t status = 0;
    readRegister(statusRegister1, &status, 1);
    std::uint8_t raw[7] = {};
    readRegister(dateAndTime, raw, 7);
    ClockReading reading;
    reading.year = fromBcd(raw[0]);
    reading.month = fromBcd(raw[1] & 0x1F);
    reading.day = fromBcd(raw[2] & 0x3F);
    reading.weekday = std::uint8_t(raw[3] & 0x07);
    reading.hours = hoursFromClock(raw[4], (status & twentyFourHourMode) != 0);
    reading.minutes = fromBcd(raw[5] & 0x7F);
    reading.seconds = fromBcd(raw[6] & 0x7F);
    return reading;
}

} // namespace arm7
