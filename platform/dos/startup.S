# Start-up of KORVAL.COM.  DOS loads a .COM file at offset 100h of one
# segment with CS = DS = ES = SS and the stack at the top of the segment.
# The compiled code is 32-bit code run in real mode, so it needs the high
# half of ESP clear and a cleared BSS before dos_start takes over.
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        movzwl  %sp, %esp
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   dos_start
        # dos_start ends the program with INT 21h 4Ch and never returns.
        hlt
