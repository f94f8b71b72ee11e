# Start-up of KORVAL.COM.  DOS loads a .COM file at offset 100h of one
# segment with CS = DS = ES = SS and the stack at the top of the segment.
#
# The compiled code is 32-bit code run in real mode, which needs an 80386.
# So the program starts with a test for one, in 8086 instructions only (the
# assembler refuses any other in this section): on an 8086 or 8088 bits 12
# to 15 of FLAGS cannot be cleared, on an 80286 in real mode they cannot be
# set.  Without an 80386 it says so and ends with status 1.
#undef i386     /* the preprocessor's name for the target; here it is GNU as's */
        .code16
        .arch i8086
        .section .start8086, "ax"
        .globl _start
_start:
        pushf
        xorw    %ax, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andb    $0xF0, %ah
        cmpb    $0xF0, %ah
        je      no_386
        movw    $0x7000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        testb   $0x70, %ah
        jz      no_386
        popf
        jmp     start_386
no_386:
        popf
        call    here                    # the message's address, wherever the code lies
here:   popw    %dx
        addw    $(needs_386 - here), %dx
        movb    $0x09, %ah              # write the text up to its '$'
        int     $0x21
        movw    $0x4C01, %ax            # end with status 1
        int     $0x21
        .globl  start_8086_end
start_8086_end:
needs_386:
        .ascii  "KORVAL needs an 80386 or later.\r\n$"

# On an 80386: DOS 3.0 or later, whose opens take a sharing mode and whose
# critical errors allow Fail, or the program says it needs one and ends
# with status 1 (DOS 1 answers the version call with 0); then the high
# half of ESP cleared and BSS zeroed before dos_start takes over.
        .arch i386
        .section .startup, "ax"
start_386:
        movw    $0x3000, %ax
        int     $0x21
        cmpb    $3, %al
        jae     1f
        movw    $needs_dos_3, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21
1:      movzwl  %sp, %esp
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   dos_start
        # dos_start ends the program with INT 21h 4Ch and never returns.
        hlt

# The interrupt handlers of the run, in assembly as an interrupt must be:
# breaks.cpp takes them and gives them back, and holds their notes.
#
# The program's Ctrl-C (INT 23h) and Ctrl-Break (INT 1Bh) handler for its
# run: it notes the break and returns, DOS's call or the BIOS's key going
# on as if nothing had happened; the program acts on the note itself.
        .globl  dos_break_handler
dos_break_handler:
        movb    $1, %cs:dos_break_noted
        iret

# The program's critical-error handler (INT 24h) for its run.  Where DOS
# allows Fail (AH bit 3, DOS 3.0 and later) it answers Fail, and notes it
# (dos_fail_noted): the call that met the disk error fails and the program
# goes on with its usual texts.  A search call may then answer "no more
# files" (FreeDOS's does), which the note tells from the end of a search.
# Where DOS allows no Fail, it says so (INT 21h AH=09h, one of the calls a
# handler may make), gives INT 1Bh back and answers Abort, which has DOS end
# the program.  It never answers Ignore, with which DOS would claim a write
# it did not make, nor Retry, which could wait for ever.
        .globl  dos_critical_error_handler
dos_critical_error_handler:
        testb   $0x08, %ah
        jz      1f
        movb    $1, %cs:dos_fail_noted
        movb    $3, %al                 # Fail
        iret
1:      pushl   %eax
        pushw   %dx
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    $dos_no_way_out, %dx
        movb    $0x09, %ah
        int     $0x21
        xorw    %ax, %ax                # INT 1Bh as found, at 0000:006C
        movw    %ax, %ds
        movl    %cs:dos_break_vector_found, %eax
        movl    %eax, (0x1B * 4)
        popw    %ds
        popw    %dx
        popl    %eax
        movb    $2, %al                 # Abort
        iret

        .section .rodata.str1.1, "aMS", @progbits, 1
dos_no_way_out:
        .asciz  "\r\nKORVAL: stopped by a disk error\r\n$"
needs_dos_3:
        .asciz  "KORVAL needs DOS 3.0 or later.\r\n$"

        .section .note.GNU-stack, "", @progbits
