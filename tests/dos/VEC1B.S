# VEC1B S, then VEC1B C: S keeps the BIOS's Ctrl-Break vector (INT 1Bh) in
# C:\VEC1B.SAV; C compares the vector with it and says on standard output
# "INT 1Bh as found" or "INT 1Bh changed".  DOS gives a program's INT 22h,
# 23h and 24h back at its end, but not INT 1Bh: run around KORVAL.COM, this
# shows that every ending of it gave the vector back.  A test helper.
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        xorw    %ax, %ax                # the vector, into now
        movw    %ax, %es
        movw    %es:(0x1B * 4), %ax
        movw    %ax, now
        movw    %es:(0x1B * 4 + 2), %ax
        movw    %ax, now + 2
        movw    $0x81, %si
1:      lodsb
        cmpb    $' ', %al
        je      1b
        andb    $0xDF, %al
        cmpb    $'C', %al
        je      compare
        movb    $0x3C, %ah              # S: the file made anew, the vector in it
        xorw    %cx, %cx
        movw    $saved_file, %dx
        int     $0x21
        jc      failed
        movw    %ax, %bx
        movb    $0x40, %ah
        movw    $4, %cx
        movw    $now, %dx
        int     $0x21
        movb    $0x3E, %ah
        int     $0x21
        movw    $0x4C00, %ax
        int     $0x21
compare:
        movw    $0x3D00, %ax            # C: the vector kept, into saved
        movw    $saved_file, %dx
        int     $0x21
        jc      failed
        movw    %ax, %bx
        movb    $0x3F, %ah
        movw    $4, %cx
        movw    $saved, %dx
        int     $0x21
        movb    $0x3E, %ah
        int     $0x21
        movw    now, %ax
        cmpw    saved, %ax
        jne     changed
        movw    now + 2, %ax
        cmpw    saved + 2, %ax
        jne     changed
        movw    $as_found, %dx
        jmp     say
changed:
        movw    $not_as_found, %dx
say:    movb    $0x09, %ah
        int     $0x21
        movw    $0x4C00, %ax
        int     $0x21
failed:
        movw    $0x4C01, %ax
        int     $0x21

saved_file:     .asciz "C:\\VEC1B.SAV"
as_found:       .ascii "INT 1Bh as found\r\n$"
not_as_found:   .ascii "INT 1Bh changed\r\n$"
now:            .word 0, 0
saved:          .word 0, 0
