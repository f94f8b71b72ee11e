// CONKEYS KEY... -- PROGRAM ARGUMENT...: runs PROGRAM on this console, and
// once it waits for keys (the console's processed input turned off) types
// KEYs as key events (WriteConsoleInputW); then prints "STATUS[n]" with its
// exit status, "ATTRIBUTE[x]" with the console's text attribute and
// "INPUT[x]" with the console's input mode, in hex, which it sets to 1E
// (yellow on blue) and 7 (processed, line and echo input) before the
// program starts, so that one the program left behind shows.  A program
// that ends before it waits for keys gets none.  A key is given as two hex
// digits of its character (03 is Ctrl-C, 1B Esc, 1A Ctrl-Z, 79 y), or BREAK
// for Ctrl-Break.  A test helper for korval.exe under Wine: a terminal would
// turn Ctrl-C into a signal that ends Wine itself.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

// A Ctrl-C event that the program sends to the console's programs must not
// end this one before it reports.
static BOOL WINAPI ignore_control(DWORD) { return TRUE; }

static void type_key(HANDLE input, WORD virtual_key, WCHAR character, DWORD control) {
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; ++i) {
        records[i].EventType = KEY_EVENT;
        KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        key.bKeyDown = i == 0;
        key.wRepeatCount = 1;
        key.wVirtualKeyCode = virtual_key;
        key.uChar.UnicodeChar = character;
        key.dwControlKeyState = control;
    }
    DWORD written = 0;
    if (!WriteConsoleInputW(input, records, 2, &written) || written != 2) {
        fprintf(stderr, "CONKEYS: cannot write to the console input\n");
        exit(3);
    }
}

static PROCESS_INFORMATION start(wchar_t** words, int count) {
    wchar_t command[4096] = L"";
    for (int j = 0; j < count; ++j) {
        wcscat(command, L"\"");
        wcscat(command, words[j]);
        wcscat(command, L"\" ");
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        fprintf(stderr, "CONKEYS: cannot start the program\n");
        exit(3);
    }
    return process;
}

// Waits (at most ten seconds) until the program has turned the console's
// processed input off, as a program does that reads keys one at a time;
// false when the program ended first.
static bool wait_for_key_mode(HANDLE input, HANDLE program) {
    for (int tries = 0; tries < 1000; ++tries) {
        DWORD mode = 0;
        if (GetConsoleMode(input, &mode) && (mode & ENABLE_PROCESSED_INPUT) == 0) {
            return true;
        }
        if (WaitForSingleObject(program, 10) == WAIT_OBJECT_0) {
            return false;
        }
    }
    fprintf(stderr, "CONKEYS: the program never waited for a key\n");
    exit(3);
}

int wmain(int argc, wchar_t** argv) {
    SetConsoleCtrlHandler(ignore_control, TRUE);
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    if (input == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "CONKEYS: no console\n");
        return 3;
    }
    int keys = 1;
    int i = 1;
    while (i < argc && wcscmp(argv[i], L"--") != 0) {
        ++i;
    }
    if (i + 1 >= argc) {
        fprintf(stderr, "usage: CONKEYS KEY... -- PROGRAM ARGUMENT...\n");
        return 3;
    }
    enum { FOUND_ATTRIBUTE = 0x1E,
           FOUND_INPUT_MODE = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT };
    HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    SetConsoleTextAttribute(output, FOUND_ATTRIBUTE);
    if (!SetConsoleMode(input, FOUND_INPUT_MODE)) {
        fprintf(stderr, "CONKEYS: cannot set the console input mode\n");
        return 3;
    }
    PROCESS_INFORMATION process = start(argv + i + 1, argc - i - 1);
    bool waits = wait_for_key_mode(input, process.hProcess);
    for (i = keys; waits && i < argc && wcscmp(argv[i], L"--") != 0; ++i) {
        if (wcscmp(argv[i], L"BREAK") == 0) {
            type_key(input, VK_CANCEL, 0, LEFT_CTRL_PRESSED);
            continue;
        }
        WCHAR character = static_cast<WCHAR>(wcstoul(argv[i], nullptr, 16));
        bool control = character < 0x20 && character != 0x1B;
        WORD virtual_key = character == 0x1B ? VK_ESCAPE
                           : control         ? static_cast<WORD>('A' + character - 1)
                                             : static_cast<WORD>(towupper(character));
        type_key(input, virtual_key, character, control ? LEFT_CTRL_PRESSED : 0);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(output, &info);
    // From a line of its own: the program may have left the cursor anywhere.
    printf("\nSTATUS[%lu]\n", static_cast<unsigned long>(status));
    printf("ATTRIBUTE[%x]\n", static_cast<unsigned>(info.wAttributes));
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    printf("INPUT[%lx]\n", static_cast<unsigned long>(mode));
    return 0;
}
