/* Lays out KORVAL.COM: one 64 KB segment from offset 100h, with the code,
   read-only data, data, then BSS (not stored in the file) and the stack
   that DOS places at the top of the segment.  The link makes an ELF file,
   so unused sections go, equal strings merge and references into the one
   kept copy of a shared constant resolve; objcopy then copies the loaded
   bytes out as the .COM file. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.start8086))
        KEEP(*(.startup))
        *(.text .text.*)
    }
    /* The program's texts (every string constant: screens, messages,
       names, and the help texts that the layer's headers give as arrays)
       in a section of their own, so that their bytes can be told from the
       code's and the tables'. */
    .texts : { *(.rodata.str* .rodata.*.str* .rodata.*TARGET_HELP_* .rodata.*TARGET_USAGE_*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __bss_start = .;
    .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
    __bss_end = .;
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}

/* Nothing runs static constructors here, so there must be none. */
ASSERT(SIZEOF(.init_array) == 0, "KORVAL.COM: a global needs a constructor")

/* Leave at least 8 KB between the end of BSS and the top of the segment
   for the stack. */
ASSERT(__bss_end <= 0xE000, "KORVAL.COM: code and data leave too little room for the stack")
