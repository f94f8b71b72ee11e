// The keys: console key events, or the bytes of redirected input.
#include "console_rules.h"
#include "windows_layer.h"

using namespace windows_layer;

int GETCH() {
    FLUSH_OUTPUT();   // the prompt is out before the wait, even into a pipe
    if (!input_is_console) {
        unsigned char byte = 0;
        DWORD read = 0;
        if (!KERNEL32(ReadFile)(standard_input, &byte, 1, &read, nullptr) || read != 1) {
            return KEY_END_OF_INPUT;
        }
        return byte;
    }
    enter_key_mode();
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!KERNEL32(ReadConsoleInputW)(standard_input, &record, 1, &read) || read != 1) {
            return KEY_END_OF_INPUT;
        }
        if (record.EventType != KEY_EVENT) {
            continue;
        }
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        int code = KEY_CODE_OF(key.bKeyDown != 0, key.wVirtualKeyCode, key.uChar.UnicodeChar);
        if (code == CONSOLE_BREAK_KEY) {
            return KEY_BREAK;   // key mode turns off the console's own Ctrl-C
        }
        if (code != NOT_A_KEY) {
            return code;
        }
    }
}

void END_KEY_WAIT() { leave_key_mode(); }
