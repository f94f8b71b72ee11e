# DOSBREAK FILE: stays resident and makes the next programs meet a DOS that
# looks for Ctrl-C, as MS-DOS does and DOSBox's DOS does not.  At each
# INT 21h AH=0Bh (is a key waiting?) with a Ctrl-C first in the BIOS's
# keyboard buffer it takes the key, shows ^C and a line end, and calls
# INT 23h, as DOS does; when the handler there returns, the call is made.
# At the next program's first version call (AH=30h, the first call that
# KORVAL.COM makes) it puts its own handler in that program's PSP as the
# INT 23h it was started with, which DOS puts back at its end: as DOS's
# own Ctrl-C ending, it makes FILE (the program ended through it, as a
# batch file's would) and ends the program with status 0.  (A vector set
# before it stays resident would not do: DOS gives a program's INT 23h back
# when it ends, also when it stays resident.)  A test helper for KORVAL.COM.
#include "resident.inc"
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        movw    $0x81, %si              # FILE, up to the end of the tail
        movw    $end_file, %di
1:      lodsb
        cmpb    $' ', %al
        je      1b
2:      cmpb    $0x0D, %al
        je      3f
        stosb
        lodsb
        jmp     2b
3:      movb    $0, (%di)
        HOOK    0x21, on_dos, dos_vector    # DOS's INT 21h, to chain to
        STAY_RESIDENT

# Calls DOS past this program's hook.
.macro DOS
        pushf
        lcall   *%cs:dos_vector
.endm

on_dos:
        cmpb    $0x30, %ah
        jne     2f
        cmpb    $0, %cs:psp_given
        jne     chain
        movb    $1, %cs:psp_given
        pushw   %bx
        pushw   %ds
        pushw   %ax
        movb    $0x62, %ah              # the caller's PSP
        DOS
        movw    %bx, %ds
        movw    $ctrl_c_ending, 0x0E
        movw    %cs, 0x10
        popw    %ax
        popw    %ds
        popw    %bx
        jmp     chain
2:      cmpb    $0x0B, %ah
        jne     chain
        pushw   %ax
        movb    $0x01, %ah              # the first key waiting, kept there
        int     $0x16
        jz      1f
        cmpb    $0x03, %al
        jne     1f
        xorb    %ah, %ah                # taken
        int     $0x16
        pushw   %dx
        movb    $0x02, %ah
        movb    $'^', %dl
        DOS
        movb    $'C', %dl
        DOS
        movb    $0x0D, %dl
        DOS
        movb    $0x0A, %dl
        DOS
        popw    %dx
        popw    %ax
        int     $0x23                   # back here only when the handler returns
        jmp     chain
1:      popw    %ax
chain:
        ljmp    *%cs:dos_vector

ctrl_c_ending:
        pushw   %cs
        popw    %ds
        movb    $0x3C, %ah              # FILE made, empty
        xorw    %cx, %cx
        movw    $end_file, %dx
        DOS
        jc      1f
        movw    %ax, %bx
        movb    $0x3E, %ah
        DOS
1:      movw    $0x4C00, %ax
        DOS

dos_vector:     .word 0, 0
psp_given:      .byte 0
end_file:       .space 80
resident_end:
