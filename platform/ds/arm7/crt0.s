@ ARM7 start-up: the loader jumps here in ARM state with the program in the ARM7's work RAM.
@ Sets up the stacks below the BIOS's words at the top of that RAM, zeroes .bss and calls main
@ in System mode.

    .syntax unified
    .arm
    .section .crt0, "ax", %progbits
    .global _start
    .type _start, %function
_start:
    mov     r0, #0x04000000
    str     r0, [r0, #0x208]            @ IME := 0 (bit 0 of the address is clear)

    msr     cpsr_c, #0xD3               @ Supervisor, interrupts masked
    ldr     sp, =0x0380FFC0
    msr     cpsr_c, #0xD2               @ IRQ
    ldr     sp, =0x0380FF80
    msr     cpsr_c, #0xDF               @ System
    ldr     sp, =0x0380FF00

    ldr     r0, =__bss_start
    ldr     r1, =__bss_end
    mov     r2, #0
1:  cmp     r0, r1
    strlo   r2, [r0], #4
    blo     1b

    msr     cpsr_c, #0x1F               @ System, interrupts unmasked (none enabled yet)
    ldr     r0, =main
    mov     lr, pc
    bx      r0                          @ main may be Thumb code
2:  b       2b
    .size _start, . - _start
    .pool
