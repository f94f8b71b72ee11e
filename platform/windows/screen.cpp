// The screen: the console's clear, in the attribute's colours.
#include "windows_layer.h"

using namespace windows_layer;

void TEXTATTR(int attribute) { text_attribute = static_cast<WORD>(attribute); }

void CLRSCR() {
    FLUSH_OUTPUT();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console_output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console_output, &info)) {
        return;
    }
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    COORD origin = {0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterW(console_output, L' ', cells, origin, &done);
    hold_console();   // a break's giving back of the colours comes before or after
    FillConsoleOutputAttribute(console_output, text_attribute, cells, origin, &done);
    SetConsoleTextAttribute(console_output, text_attribute);
    console_attributes_changed = true;
    release_console();
    SetConsoleCursorPosition(console_output, origin);
}
