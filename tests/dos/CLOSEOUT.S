# CLOSEOUT: stays resident and, when a program ends (INT 21h AH=4Ch),
# closes its 20 handles itself, then lets DOS end it.  DOS would close them
# at the end anyway, so a program sees no difference.  A test helper for
# KORVAL.COM under DOSBox-X: its DOS, built for Node.js, now and then
# crashes while it closes at a program's end a file that the program wrote
# to, as a redirected standard output is; a close asked for by a program
# does not crash it.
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
