@ ARM9 start-up: the loader jumps here in ARM state with the program in main RAM. Sets up the
@ protection unit, caches and tightly coupled memories, the stacks and the C++ run-time, then
@ calls main in System mode with interrupts unmasked.

    .syntax unified
    .arm
    .section .crt0, "ax", %progbits
    .global _start
    .type _start, %function
_start:
    @ No interrupt may arrive before there is a handler and a stack for it.
    mov     r0, #0x04000000
    str     r0, [r0, #0x208]            @ IME := 0 (bit 0 of the address is clear)

    @ Protection unit, caches and TCMs off; keep the should-be-one bits and high vectors.
    ldr     r0, =0x00002078
    mcr     p15, 0, r0, c1, c0, 0
    mov     r0, #0
    mcr     p15, 0, r0, c7, c5, 0       @ invalidate the instruction cache
    mcr     p15, 0, r0, c7, c6, 0       @ invalidate the data cache
    mcr     p15, 0, r0, c7, c10, 4      @ drain the write buffer

    @ Data TCM at 0x0B000000 (16 KiB), instruction TCM at 0 (32 KiB).
    ldr     r0, =0x0B00000A
    mcr     p15, 0, r0, c9, c1, 0
    mov     r0, #0x20
    mcr     p15, 0, r0, c9, c1, 1

    @ Protection regions: base | size | enable. A higher region wins where they overlap.
    ldr     r0, =0x04000033             @ 0: I/O, palettes, VRAM (64 MiB)
    mcr     p15, 0, r0, c6, c0, 0
    ldr     r0, =0x0200002F             @ 1: main RAM and its mirrors, uncached (16 MiB)
    mcr     p15, 0, r0, c6, c1, 0
    ldr     r0, =0x0200002B             @ 2: main RAM itself, cached (4 MiB)
    mcr     p15, 0, r0, c6, c2, 0
    ldr     r0, =0x08000035             @ 3: cartridge slot (128 MiB)
    mcr     p15, 0, r0, c6, c3, 0
    ldr     r0, =0x0B00001B             @ 4: data TCM (16 KiB)
    mcr     p15, 0, r0, c6, c4, 0
    ldr     r0, =0x0000001D             @ 5: instruction TCM (32 KiB)
    mcr     p15, 0, r0, c6, c5, 0
    ldr     r0, =0xFFFF001D             @ 6: BIOS (32 KiB)
    mcr     p15, 0, r0, c6, c6, 0
    ldr     r0, =0x0300002F             @ 7: shared WRAM (16 MiB window)
    mcr     p15, 0, r0, c6, c7, 0

    ldr     r0, =0x33333333             @ every region: read and write in every mode
    mcr     p15, 0, r0, c5, c0, 2
    mcr     p15, 0, r0, c5, c0, 3
    mov     r0, #0x44                   @ cached: main RAM and the BIOS
    mcr     p15, 0, r0, c2, c0, 0
    mcr     p15, 0, r0, c2, c0, 1
    mov     r0, #0x04                   @ write buffer: main RAM
    mcr     p15, 0, r0, c3, c0, 0

    @ Protection unit, data and instruction caches, high vectors, both TCMs on.
    mrc     p15, 0, r0, c1, c0, 0
    ldr     r1, =0x0005307D
    orr     r0, r0, r1
    mcr     p15, 0, r0, c1, c0, 0

    @ Stacks in the data TCM, below the 0x40 bytes the BIOS keeps at its top.
    msr     cpsr_c, #0xD3               @ Supervisor, interrupts masked
    ldr     sp, =0x0B003FC0
    msr     cpsr_c, #0xD2               @ IRQ
    ldr     sp, =0x0B003F00
    msr     cpsr_c, #0xDF               @ System
    ldr     sp, =0x0B003E00

    @ Zero .bss, a word at a time (the linker script aligns both ends).
    ldr     r0, =__bss_start
    ldr     r1, =__bss_end
    mov     r2, #0
1:  cmp     r0, r1
    strlo   r2, [r0], #4
    blo     1b

    bl      dsMachineStart
    bl      __libc_init_array           @ static constructors

    msr     cpsr_c, #0x1F               @ System, interrupts unmasked
    mov     r0, #0
    mov     r1, #0
    bl      main
2:  b       2b                          @ main never returns; should it, stay here
    .size _start, . - _start
    .pool
