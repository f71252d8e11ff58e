// The ARM7 program: hands the time of day over to the ARM9 once, then sleeps in the BIOS for
// good, so that it takes no time from the ARM9's side of the machine.
#include "ds_io.h"
#include "ds_services.h"
#include "rtc.h"

namespace {

// The ARM9 reads the same bytes at its uncached mirror of main RAM, 0x027FF000.
constexpr u32 transferRegionInMainRam = 0x023FF000;
#define DISPLAY_STATUS_ARM7 DS_REG16(0x04000004)

// BIOS VBlankIntrWait; its number sits in a different field of the instruction in each state.
void waitForVBlank() {
#if defined(__thumb__)
    asm volatile("swi 0x05" ::: "r0", "r1", "r2", "r3", "r12", "lr", "memory", "cc");
#else
    asm volatile("swi 0x050000" ::: "r0", "r1", "r2", "r3", "r12", "lr", "memory", "cc");
#endif
}

void handOverClock() {
    arm7::ClockReading clock = arm7::readClock();
    auto* transfer = reinterpret_cast<volatile TransferRegion*>(transferRegionInMainRam);
    transfer->time.rtc.year = clock.year;
    transfer->time.rtc.month = clock.month;
    transfer->time.rtc.day = clock.day;
    transfer->time.rtc.weekday = clock.weekday;
    transfer->time.rtc.hours = clock.hours;
    transfer->time.rtc.minutes = clock.minutes;
    transfer->time.rtc.seconds = clock.seconds;
    IPC_SYNC = IPC_SYNC_OUTGOING(IPC_CLOCK_HANDED_OVER);
}

} // namespace

// The BIOS calls it in IRQ mode and ARM state, whatever the rest of the program is built as.
extern "C" __attribute__((target("arm"))) void arm7IrqHandler() {
    u32 raised = INTERRUPT_ENABLE & INTERRUPT_FLAGS;
    INTERRUPT_FLAGS = raised;
    ARM7_BIOS_IRQ_FLAGS |= raised;
}

int main() {
    handOverClock();

    INTERRUPT_FLAGS = ~0u;
    ARM7_BIOS_IRQ_HANDLER = reinterpret_cast<u32>(&arm7IrqHandler);
    DISPLAY_STATUS_ARM7 = DISPLAY_STATUS_VBLANK_IRQ;
    INTERRUPT_ENABLE = IRQ_VBLANK;
    INTERRUPT_MASTER_ENABLE = 1;
    for (;;)
        waitForVBlank();
}
