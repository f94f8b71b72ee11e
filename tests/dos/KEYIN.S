# KEYIN WORD ...: puts keystrokes into the BIOS keyboard buffer (INT 16h
# AH=05h), each given as four hex digits, scan code then character: 0079 is
# y, 4800 the up-arrow key.  A test helper for KORVAL.COM under DOSBox.
#
# The word 0000 is Ctrl-Break, which the BIOS makes while a program runs:
# it puts the key 0000h into the buffer and calls INT 1Bh.  So KEYIN does
# that half a second later, from the timer tick (INT 1Ch), and stays
# resident for it; the program run after KEYIN is then waiting for a key.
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
        movb    $0x05, %ah
        int     $0x16
        jmp     next_word
break_later:
        movb    $1, break_wanted
        jmp     next_word
done:
        cmpb    $0, break_wanted
        je      quit
        movw    $0x351C, %ax            # the timer tick's vector, to chain to
        int     $0x21
        movw    %bx, tick_vector
        movw    %es, tick_vector + 2
        movw    $0x251C, %ax
        movw    $on_tick, %dx
        int     $0x21
        movw    $((resident_end - _start + 0x100 + 15) / 16), %dx
        movw    $0x3100, %ax            # stay resident, status 0
        int     $0x21
quit:
        movw    $0x4C00, %ax
        int     $0x21

# Counts the ticks down; at zero makes the Ctrl-Break once and puts the
# timer tick's vector back.
on_tick:
        cmpb    $0, %cs:ticks_left
        je      chain
        decb    %cs:ticks_left
        jnz     chain
        pushw   %ax
        pushw   %cx
        pushw   %ds
        movb    $0x05, %ah
        xorw    %cx, %cx
        int     $0x16
        int     $0x1B
        xorw    %ax, %ax
        movw    %ax, %ds
        cli
        movw    %cs:tick_vector, %ax
        movw    %ax, (0x1C * 4)
        movw    %cs:tick_vector + 2, %ax
        movw    %ax, (0x1C * 4 + 2)
        sti
        popw    %ds
        popw    %cx
        popw    %ax
chain:
        ljmp    *%cs:tick_vector

tick_vector:    .word 0, 0
ticks_left:     .byte 9
break_wanted:   .byte 0
resident_end:
