/* The ARM7 program: loaded and started in the ARM7's work RAM. The stacks and the BIOS's words
   take the last 4 KiB below 0x03810000. */
OUTPUT_FORMAT("elf32-littlearm")
OUTPUT_ARCH(arm)
ENTRY(_start)

MEMORY {
    wram : ORIGIN = 0x037F8000, LENGTH = 0x17000
}

SECTIONS {
    .text : {
        KEEP(*(.crt0))
        *(.text .text.* .gnu.linkonce.t.*)
        *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
    } > wram

    .rodata : ALIGN(4) { *(.rodata .rodata.* .gnu.linkonce.r.*) } > wram
    .ARM.exidx : { *(.ARM.exidx* .gnu.linkonce.armexidx.*) } > wram

    .data : ALIGN(4) {
        *(.data .data.* .gnu.linkonce.d.*)
        . = ALIGN(4);
    } > wram

    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.* .gnu.linkonce.b.*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end = .;
    } > wram

    /DISCARD/ : { *(.note.GNU-stack) *(.comment) *(.ARM.attributes.discard) }
}
