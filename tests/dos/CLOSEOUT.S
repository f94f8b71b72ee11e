# CLOSEOUT: stays resident and, when a program ends (INT 21h AH=4Ch),
# closes its 20 handles itself, then lets DOS end it.  DOS would close them
# at the end anyway, so a program sees no difference.  A test helper for
# KORVAL.COM under DOSBox-X: its DOS, built for Node.js, now and then
# crashes while it closes at a program's end a file that the program wrote
# to, as a redirected standard output is; a close asked for by a program
# does not crash it.
#include "resident.inc"
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        HOOK    0x21, on_dos, dos_vector    # DOS's INT 21h, to chain to
        STAY_RESIDENT

on_dos:
        cmpb    $0x4C, %ah
        jne     chain
        pushw   %ax
        pushw   %bx
        xorw    %bx, %bx
1:      movb    $0x3E, %ah              # close BX; a handle not open fails, as it may
        pushf
        lcall   *%cs:dos_vector
        incw    %bx
        cmpw    $20, %bx
        jb      1b
        popw    %bx
        popw    %ax
chain:
        ljmp    *%cs:dos_vector

dos_vector:
        .word   0, 0
resident_end:
