# RAWKEYS: stays resident and answers INT 21h AH=0Bh (is a key waiting?)
# and AH=07h (read a key, no echo, no Ctrl-C check) from the BIOS's
# keyboard buffer alone, as MS-DOS does: a key 0000h left there (a
# Ctrl-Break typed ahead) is a key like any other, whose character is 0.
# DOSBox-X's own DOS takes it for a break, which would hide how a program
# reads it.  Load it before KEYIN.COM.  A test helper for KORVAL.COM.
#include "resident.inc"
        .code16
        .section .startup, "ax"
        .globl _start
_start:
        HOOK    0x21, on_dos, dos_vector    # DOS's INT 21h, to chain to
        STAY_RESIDENT

on_dos:
        cmpb    $0x0B, %ah
        je      key_waiting
        cmpb    $0x07, %ah
        je      read_key
        ljmp    *%cs:dos_vector
key_waiting:
        movb    $0x01, %ah
        int     $0x16
        movb    $0x00, %al
        jz      1f
        movb    $0xFF, %al
1:      movb    $0x0B, %ah
        iret
read_key:
        movb    $0x00, %ah
        int     $0x16
        movb    $0x07, %ah
        iret

dos_vector:     .word 0, 0
resident_end:
