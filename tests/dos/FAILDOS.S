# FAILDOS CALL N HOW CODE [HANDLE]: stays resident and fails the Nth INT 21h
# call CALL of the next program as DOS fails it.  CALL is four hex digits,
# the function (AH) and its AL (FF for any AL); calls 3Eh, 3Fh, 40h and 68h
# count only on HANDLE when it is given (1: standard output), else only on
# a file's handle (5 and up), not on the standard ones.  HOW:
#   C  the call returns carry set and the DOS error CODE in AX;
#   S  the call returns no error and a count of 0, as a write on a full
#      disk does (CODE is not used);
#   F  DOS raises INT 24h with the critical error CODE in DI, Fail allowed;
#   N  the same with Fail not allowed (Retry and Ignore are);
#   V  the call returns CODE in AX and no error: 3000 1 V 0B02 makes the
#      version call answer DOS 2.11.
# CALL 0000 is the countdown: every file and search call counts (0Dh, 36h,
# 3Dh, 43h, 4Eh, 4Fh, and 3Eh, 3Fh, 40h, 42h, 68h on a file's handle), the Nth
# of them fails (none for N 0), and at the program's end the count goes to
# C:\FAILDOS.CNT as four hex digits.  In the countdown the BIOS's waits
# (INT 15h AH=86h, the beeps) end at once, so that a few hundred runs with
# an error beep each do not wait half a second each.
# On the handler's answer it acts as DOS does: Fail, the call returns error
# 53h, or for a search (4Eh, 4Fh) "no more files" (12h), as FreeDOS's does
# once the floppy is gone; Retry, the call is made; Ignore, the call returns success without
# being made; Abort, the program ends (INT 21h AX=4C00h).  When the program
# ends (AH=4Ch) FAILDOS gives INT 21h back.  DOSBox's own DOS never raises
# a critical error; this is how a real DOS does.  A test helper for
# KORVAL.COM.
#include "resident.inc"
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
        call    hex_word                # 0 when there is none
        movw    %cx, handle
        HOOK    0x21, on_dos, dos_vector    # DOS's INT 21h, to chain to
        cmpw    $0, wanted
        jne     1f
        HOOK    0x15, on_bios, bios_vector  # the BIOS's INT 15h, for the countdown
1:      STAY_RESIDENT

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
        cmpw    $0, %cs:wanted
        jne     by_call
        call    is_counted
        jne     chain
        incw    %cs:counted
        pushw   %ax
        movw    %cs:counted, %ax
        cmpw    %ax, %cs:left
        popw    %ax
        jne     chain
        jmp     fail_it
by_call:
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
2:      cmpw    $0, %cs:handle
        je      4f
        cmpw    %cs:handle, %bx         # the handle given, and no other
        jne     chain
        jmp     3f
4:      cmpw    $5, %bx
        jb      chain
3:      cmpw    $0, %cs:left
        je      chain
        decw    %cs:left
        jnz     chain
fail_it:
        cmpb    $'S', %cs:how
        je      short_count
        cmpb    $'V', %cs:how
        je      answer_code
        cmpb    $'C', %cs:how
        jne     critical
        movw    %cs:code, %ax
        jmp     return_carry
short_count:
        xorw    %ax, %ax                # no error, and nothing done
        sti
        clc
        lret    $2
answer_code:
        movw    %cs:code, %ax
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
        cmpb    $0x4E, %ah
        je      1f
        cmpb    $0x4F, %ah
        jne     2f
1:      movw    $0x12, %ax              # "no more files"
        jmp     return_carry
2:      movw    $0x53, %ax              # "fail on INT 24h"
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
        cmpw    $0, %cs:wanted
        jne     1f
        call    write_count
1:      pushw   %ax                     # INT 21h (and 15h) back, then DOS ends it
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        cli
        UNHOOK  0x21, dos_vector
        cmpw    $0, %cs:wanted
        jne     2f
        UNHOOK  0x15, bios_vector
2:      sti
        popw    %ds
        popw    %ax
chain:
        ljmp    *%cs:dos_vector

# The countdown's INT 15h: a wait (AH=86h) ends at once.
on_bios:
        cmpb    $0x86, %ah
        jne     1f
        sti
        clc
        lret    $2
1:      ljmp    *%cs:bios_vector

# ZF set when the call in AH (with BX its handle) is one the countdown counts.
is_counted:
        pushw   %si
        pushw   %ax
        movw    $counted_calls, %si
1:      movb    %cs:(%si), %al
        testb   %al, %al
        jz      3f                      # not in the list: ZF clear below
        incw    %si
        cmpb    %al, %ah
        jne     1b
        cmpb    $0x3E, %ah              # a handle's call: a file's handle only
        jb      2f
        cmpb    $0x42, %ah
        jbe     4f
        cmpb    $0x68, %ah
        jne     2f
4:      cmpb    $0x3E, %ah              # 3Eh, 3Fh, 40h, 42h, 68h, not 41h
        je      5f
        cmpb    $0x3F, %ah
        je      5f
        cmpb    $0x40, %ah
        je      5f
        cmpb    $0x42, %ah
        je      5f
        cmpb    $0x68, %ah
        jne     2f
5:      cmpw    $5, %bx
        jb      3f
2:      cmpb    %ah, %ah                # ZF set: counted
        jmp     6f
3:      orb     $1, %al                 # ZF clear (AL is not 0 here, or made so)
6:      popw    %ax
        popw    %si
        ret

# Writes the count to C:\FAILDOS.CNT, calling DOS past this program's hook.
write_count:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    counted, %ax
        movw    $count_text + 4, %bx
        movw    $4, %cx
1:      decw    %bx
        movb    %al, %dl
        andb    $0x0F, %dl
        addb    $'0', %dl
        cmpb    $'9', %dl
        jbe     2f
        addb    $('A' - '0' - 10), %dl
2:      movb    %dl, (%bx)
        shrw    $4, %ax
        loop    1b
        movw    $0x3C00, %ax            # create the file
        xorw    %cx, %cx
        movw    $count_file, %dx
        pushf
        lcall   *%cs:dos_vector
        jc      3f
        movw    %ax, %bx
        movw    $0x4000, %ax
        movw    $4, %cx
        movw    $count_text, %dx
        pushf
        lcall   *%cs:dos_vector
        movw    $0x3E00, %ax
        pushf
        lcall   *%cs:dos_vector
3:      popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        ret

counted_calls:  .byte 0x0D, 0x36, 0x3D, 0x3E, 0x3F, 0x40, 0x42, 0x43, 0x4E, 0x4F, 0x68, 0
count_file:     .asciz "C:\\FAILDOS.CNT"
count_text:     .ascii "0000"
counted:        .word 0
dos_vector:     .word 0, 0
bios_vector:    .word 0, 0
wanted:         .word 0
left:           .word 0
code:           .word 0
handle:         .word 0
how:            .byte 0
answer:         .byte 0
resident_end:
