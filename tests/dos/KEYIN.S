# KEYIN WORD ...: puts keystrokes into the BIOS keyboard buffer (INT 16h
# AH=05h), each given as four hex digits, scan code then character: 0079 is
# y, 4800 the up-arrow key.  A test helper for KORVAL.COM under DOSBox.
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
        movb    $0x05, %ah
        int     $0x16
        jmp     next_word
done:
        movw    $0x4C00, %ax
        int     $0x21
