# FAILDOS CALL N HOW CODE: stays resident and fails the Nth INT 21h call
# CALL of the next program as DOS fails it.  CALL is four hex digits, the
# function (AH) and its AL (FF for any AL); calls 3Eh, 3Fh, 40h and 68h count
# only on a file's handle (5 and up), not on the standard ones.  HOW:
#   C  the call returns carry set and the DOS error CODE in AX;
#   S  the call returns no error and a count of 0, as a write on a full
#      disk does (CODE is not used);
#   F  DOS raises INT 24h with the critical error CODE in DI, Fail allowed;
#   N  the same with Fail not allowed (Retry and Ignore are).
# On the handler's answer it acts as DOS does: Fail, the call returns error
# 53h; Retry, the call is made; Ignore, the call returns success without
# being made; Abort, the program ends (INT 21h AX=4C00h).  When the program
# ends (AH=4Ch) FAILDOS gives INT 21h back.  DOSBox's own DOS never raises
# a critical error; this is how a real DOS does.  A test helper for
# KORVAL.COM.
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        movw    $0x81, %si
        call    hex_word
        movw    %cx, wanted
        call    hex_word
        movw    %cx, left
        call    skip_blanks
        lodsb
        andb    $0xDF, %al              # the letter in either case
        movb    %al, how
        call    hex_word
        movw    %cx, code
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

skip_blanks:
        cmpb    $' ', (%si)
        jne     1f
        incw    %si
        jmp     skip_blanks
1:      ret

# CX = the hex number at SI, after blanks.
hex_word:
        call    skip_blanks
        xorw    %cx, %cx
1:      movb    (%si), %al
        subb    $'0', %al
        cmpb    $9, %al
        jbe     2f
        andb    $0xDF, %al
        subb    $('A' - '0' - 10), %al
        cmpb    $15, %al
        ja      3f
2:      shlw    $4, %cx
        orb     %al, %cl
        incw    %si
        jmp     1b
3:      ret

on_dos:
        cmpb    $0x4C, %ah
        je      program_ends
        cmpb    %cs:wanted + 1, %ah
        jne     chain
        cmpb    $0xFF, %cs:wanted
        je      1f
        cmpb    %cs:wanted, %al
        jne     chain
1:      cmpb    $0x3E, %ah              # calls on handles: files only
        je      2f
        cmpb    $0x3F, %ah
        je      2f
        cmpb    $0x40, %ah
        je      2f
        cmpb    $0x68, %ah
        jne     3f
2:      cmpw    $5, %bx
        jb      chain
3:      cmpw    $0, %cs:left
        je      chain
        decw    %cs:left
        jnz     chain
        cmpb    $'S', %cs:how
        je      short_count
        cmpb    $'C', %cs:how
        jne     critical
        movw    %cs:code, %ax
        jmp     return_carry
short_count:
        xorw    %ax, %ax                # no error, and nothing done
        sti
        clc
        lret    $2
critical:
        pushw   %ax                     # the call, for a Retry
        pushw   %di
        movw    %cs:code, %di
        movb    $0x38, %ah              # Fail, Retry and Ignore allowed
        cmpb    $'F', %cs:how
        je      1f
        movb    $0x30, %ah              # Retry and Ignore only
1:      movb    $0, %al                 # drive A:
        int     $0x24
        popw    %di
        movb    %al, %cs:answer
        popw    %ax
        cmpb    $1, %cs:answer
        je      chain                   # Retry: the call is made
        cmpb    $0, %cs:answer
        je      ignored
        cmpb    $3, %cs:answer
        je      failed
        movw    $0x4C00, %ax            # Abort: the program ends
        jmp     program_ends
failed:
        movw    $0x53, %ax              # "fail on INT 24h"
return_carry:
        sti
        stc
        lret    $2
ignored:
        movw    %cx, %ax                # as if all were done
        sti
        clc
        lret    $2
program_ends:
        pushw   %ax                     # INT 21h back, then DOS ends it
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
wanted:         .word 0
left:           .word 0
code:           .word 0
how:            .byte 0
answer:         .byte 0
resident_end:
