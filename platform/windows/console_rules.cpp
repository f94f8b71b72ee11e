#include "console_rules.h"

int KEY_CODE_OF(bool key_down, uint16_t virtual_key, uint16_t character) {
    enum {
        KEY_VK_CANCEL = 0x03, KEY_VK_SHIFT = 0x10, KEY_VK_CONTROL = 0x11, KEY_VK_MENU = 0x12, KEY_VK_CAPITAL = 0x14,
        KEY_VK_NUMLOCK = 0x90, KEY_VK_SCROLL = 0x91, KEY_VK_LSHIFT = 0xA0, KEY_VK_RMENU = 0xA5,
    };
    if (!key_down) {
        return NOT_A_KEY;
    }
    switch (virtual_key) {
    case KEY_VK_SHIFT: case KEY_VK_CONTROL: case KEY_VK_MENU:
    case KEY_VK_CAPITAL: case KEY_VK_NUMLOCK: case KEY_VK_SCROLL:
        return NOT_A_KEY;
    default:
        break;
    }
    if (virtual_key >= KEY_VK_LSHIFT && virtual_key <= KEY_VK_RMENU) {
        return NOT_A_KEY;
    }
    if (virtual_key == KEY_VK_CANCEL) {
        return CONSOLE_BREAK_KEY;   // Ctrl-Break, whose character is 0
    }
    return character;   // 0 for a key with no character: an extended key
}

size_t WHOLE_UTF8_PREFIX(const char* text, size_t length) {
    // Look back over at most three continuation bytes for the lead byte of
    // the last sequence, and keep it only if it is complete.
    size_t back = 0;
    while (back < 3 && back < length &&
           (static_cast<unsigned char>(text[length - 1 - back]) & 0xC0) == 0x80) {
        ++back;
    }
    if (back == length) {
        return length;   // no lead byte at all: stray bytes, passed on as they are
    }
    unsigned char lead = static_cast<unsigned char>(text[length - 1 - back]);
    size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return back + 1 >= needed ? length : length - 1 - back;
}
