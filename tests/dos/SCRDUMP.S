# SCRDUMP FILE: writes the 80x25 text screen (characters and attributes,
# 4000 bytes from B800:0000) and then the cursor's row and column to FILE.
# A test helper for KORVAL.COM under DOSBox.
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        movw    $0x81, %si
1:      cmpb    $' ', (%si)             # skip blanks before the name
        jne     2f
        incw    %si
        jmp     1b
2:      movw    %si, %dx
3:      lodsb                           # the name ends at a blank or the CR
        cmpb    $' ', %al
        ja      3b
        movb    $0, -1(%si)

        movw    $0x3C00, %ax            # create the file
        xorw    %cx, %cx
        int     $0x21
        jc      failed
        movw    %ax, %bx

        movb    $0x03, %ah              # cursor position of page 0
        pushw   %bx
        xorb    %bh, %bh
        int     $0x10
        popw    %bx
        movw    %dx, cursor

        pushw   %ds                     # write the screen from B800:0000
        movw    $0xB800, %ax
        movw    %ax, %ds
        xorw    %dx, %dx
        movw    $4000, %cx
        movb    $0x40, %ah
        int     $0x21
        popw    %ds
        jc      failed

        movb    cursor+1, %al           # then row and column
        movb    %al, position
        movb    cursor, %al
        movb    %al, position+1
        movw    $position, %dx
        movw    $2, %cx
        movb    $0x40, %ah
        int     $0x21
        jc      failed

        movb    $0x3E, %ah
        int     $0x21
        movw    $0x4C00, %ax
        int     $0x21
failed:
        movw    $0x4C01, %ax
        int     $0x21

cursor:   .word 0
position: .byte 0, 0
