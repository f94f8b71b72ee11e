// The keys: the BIOS's keyboard buffer at the console, else standard input.
#include "dos_layer.h"

using namespace dos_layer;

// At the console Ctrl-C comes as 03h from the key read.
int GETCH() {
    FLUSH_OUTPUT();   // the prompt is out before the wait, even into a file
    if (input_is_console) {
        // Waits for a key without taking it, so that Ctrl-Break is told from
        // an extended key: the break handler has noted it, or (typed ahead,
        // before the handler was there) it waits in the BIOS's buffer as the
        // key 0000h, and is taken from there.  So is a Ctrl-C, before DOS's
        // look for a key finds it and shows ^C: the program's ending gives
        // DOS a Ctrl-C of its own, whose ^C is then the only one.
        for (;;) {
            uint16_t next = 1;
            if (bios_next_key(&next) && (next == 0 || static_cast<uint8_t>(next) == 3)) {
                REGISTERS take = {0x0000, 0, 0, 0};
                call_interrupt<0x16>(take);
                return KEY_BREAK;
            }
            if (dos_break_noted) {
                return KEY_BREAK;
            }
            REGISTERS ready = {0x0B00, 0, 0, 0};
            dos(ready);
            if (static_cast<uint8_t>(ready.ax) != 0) {
                break;
            }
        }
        REGISTERS r = {0x0700, 0, 0, 0};   // no echo, no Ctrl-C check
        dos(r);
        uint8_t key = static_cast<uint8_t>(r.ax);
        return key == 3 ? static_cast<int>(KEY_BREAK) : key;
    }
    unsigned char byte = 0;
    if (dos_read(STDIN_HANDLE, &byte, 1) != 1) {
        return KEY_END_OF_INPUT;
    }
    return byte;
}

void END_KEY_WAIT() {}   // DOS's key read changes no console mode
