// Registers and BIOS locations the DS platform needs beyond the game's services; the same
// addresses on both processors unless a name says which.
#pragma once

#include <cstdint>

#include "ds_access.h"

// Interrupt control, one set per processor. Writing a 1 to a flag acknowledges it.
#define INTERRUPT_MASTER_ENABLE DS_REG32(0x04000208)
#define INTERRUPT_ENABLE DS_REG32(0x04000210)
#define INTERRUPT_FLAGS DS_REG32(0x04000214)
#define DISPLAY_STATUS_VBLANK_IRQ (1 << 3)

// Where each processor's BIOS finds the interrupt handler, and the flags its interrupt waits
// look at.
#define ARM9_BIOS_IRQ_FLAGS DS_REG32(0x0B003FF8)
#define ARM9_BIOS_IRQ_HANDLER DS_REG32(0x0B003FFC)
#define ARM7_BIOS_IRQ_FLAGS DS_REG32(0x0380FFF8)
#define ARM7_BIOS_IRQ_HANDLER DS_REG32(0x0380FFFC)

// Synchronisation between the processors: bits 0-3 read what the other side wrote into its
// bits 8-11.
#define IPC_SYNC DS_REG16(0x04000180)
#define IPC_SYNC_INCOMING(value) ((value)&0xF)
#define IPC_SYNC_OUTGOING(value) (((value)&0xF) << 8)
#define IPC_CLOCK_HANDED_OVER 0x5 // the ARM7 has written the clock bytes
