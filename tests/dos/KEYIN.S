# KEYIN WORD ...: puts keystrokes into the BIOS keyboard buffer (INT 16h
# AH=05h), each given as four hex digits, scan code then character: 0079 is
# y, 4800 the up-arrow key.  A test helper for KORVAL.COM under DOSBox.
#
# The word 0000 is Ctrl-Break, which the BIOS makes while a program runs:
# it puts the key 0000h into the buffer and calls INT 1Bh.  So KEYIN does
# that once the next program waits for a key: it stays resident, and at
# that program's first INT 21h AH=0Bh (is a key waiting?) it makes the
# Ctrl-Break, gives INT 21h back and lets DOS answer.  (A break made after a
# fixed time came too early on a loaded machine, before the program ran.)
# The word FFFF puts the key 0000h into the buffer with no INT 1Bh, at the
# next program's first version call (AH=30h, KORVAL.COM's first call): a
# Ctrl-Break typed ahead, before the program's handler was there to note
# it.  (Put there at once, it would be taken by DOSBox's shell.)  The word
# FDnn makes the Ctrl-Break during the next program's nn-th open (AH=3Dh,
# nn in hex), as a key pressed while it works.
#include "resident.inc"
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        movw    $0x81, %si
next_word:
        lodsb
        cmpb    $' ', %al
        je      next_word
        cmpb    $'\t', %al
        je      next_word
        cmpb    $0x0D, %al
        je      done
        decw    %si
        xorw    %cx, %cx                # CX collects the four digits
        movb    $4, %bl
digit:
        lodsb
        subb    $'0', %al
        cmpb    $9, %al
        jbe     have_digit
        andb    $0xDF, %al              # letters A to F in either case
        subb    $('A' - '0' - 10), %al
have_digit:
        shlw    $4, %cx
        orb     %al, %cl
        decb    %bl
        jnz     digit
        jcxz    break_later
        cmpw    $0xFFFF, %cx
        je      break_ahead
        cmpb    $0xFD, %ch
        je      break_at_open
        movb    $0x05, %ah
        int     $0x16
        jmp     next_word
break_ahead:
        movb    $1, ahead_wanted
        jmp     next_word
break_at_open:
        movb    %cl, opens_left
        jmp     next_word
break_later:
        movb    $1, break_wanted
        jmp     next_word
done:
        movb    break_wanted, %al
        orb     ahead_wanted, %al
        orb     opens_left, %al
        jz      quit
        HOOK    0x21, on_dos, dos_vector    # DOS's INT 21h, to chain to
        STAY_RESIDENT
quit:
        movw    $0x4C00, %ax
        int     $0x21

# At the first AH=0Bh makes the Ctrl-Break once (or at the first AH=30h
# puts the key 0000h alone, typed ahead) and puts DOS's vector back.
on_dos:
        cmpb    $0, %cs:opens_left
        je      4f
        cmpb    $0x3D, %ah
        jne     chain
        decb    %cs:opens_left
        jnz     chain
        jmp     2f
4:      cmpb    $0, %cs:ahead_wanted
        je      1f
        cmpb    $0x30, %ah
        jne     chain
        jmp     2f
1:      cmpb    $0x0B, %ah
        jne     chain
2:      pushw   %ax
        pushw   %cx
        pushw   %ds
        movb    $0x05, %ah
        xorw    %cx, %cx
        int     $0x16
        cmpb    $0, %cs:ahead_wanted
        jne     3f
        int     $0x1B
3:
        xorw    %ax, %ax
        movw    %ax, %ds
        cli
        UNHOOK  0x21, dos_vector
        sti
        popw    %ds
        popw    %cx
        popw    %ax
chain:
        ljmp    *%cs:dos_vector

dos_vector:     .word 0, 0
break_wanted:   .byte 0
ahead_wanted:   .byte 0
opens_left:     .byte 0
resident_end:
