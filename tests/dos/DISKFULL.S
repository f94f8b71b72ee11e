# DISKFULL: stays resident and makes the next program's writes to its
# standard output (handle 1) end as DOS ends them on a full disk: carry
# clear and no byte written (AX = 0).  When that program ends (INT 21h
# AH=4Ch) it gives INT 21h back.  DOSBox's own FAT driver claims such
# writes; this is what a real DOS does.  A test helper for KORVAL.COM.
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        movw    $0x3521, %ax            # DOS's INT 21h, to chain to
        int     $0x21
        movw    %bx, dos_vector
        movw    %es, dos_vector + 2
        movw    $0x2521, %ax
        movw    $on_dos, %dx
        int     $0x21
        movw    $((resident_end - _start + 0x100 + 15) / 16), %dx
        movw    $0x3100, %ax            # stay resident, status 0
        int     $0x21

on_dos:
        cmpb    $0x40, %ah
        jne     1f
        cmpw    $1, %bx
        jne     chain
        xorw    %ax, %ax                # nothing written, and no error
        sti
        clc
        lret    $2                      # return with these flags
1:      cmpb    $0x4C, %ah
        jne     chain
        pushw   %ax                     # the program ends: INT 21h back
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        cli
        movw    %cs:dos_vector, %ax
        movw    %ax, (0x21 * 4)
        movw    %cs:dos_vector + 2, %ax
        movw    %ax, (0x21 * 4 + 2)
        sti
        popw    %ds
        popw    %ax
chain:
        ljmp    *%cs:dos_vector

dos_vector:     .word 0, 0
resident_end:
