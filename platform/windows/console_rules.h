// Rules of the Windows layer that do not need Windows itself, so they can
// be checked on any host.
#ifndef KORVAL_PLATFORM_WINDOWS_CONSOLE_RULES_H
#define KORVAL_PLATFORM_WINDOWS_CONSOLE_RULES_H

#include <stddef.h>
#include <stdint.h>

// What a console key event gives GETCH: its character; 0 for a key with no
// character (function and cursor keys); CONSOLE_BREAK_KEY for Ctrl-C and
// Ctrl-Break; NOT_A_KEY for a key release and for keys that are only Shift,
// Ctrl, Alt or a lock key.
enum { NOT_A_KEY = -100, CONSOLE_BREAK_KEY = 0x03 };
int KEY_CODE_OF(bool key_down, uint16_t virtual_key, uint16_t character);

// The length of the longest start of TEXT that ends on a whole UTF-8
// sequence, so console output never splits a character.
size_t WHOLE_UTF8_PREFIX(const char* text, size_t length);

#endif
