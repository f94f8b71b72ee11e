// HOLDOPEN HOW FILE: opens FILE as another program (the database) holds a
// member: for reading and writing, shared with nobody (HOW "none"); or for
// reading, shared with readers only ("read"), so that only a reader that
// shares it back may open it too.  Prints "held" and keeps it open until
// its standard input ends.  A test helper for korval.exe under Wine.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (wcscmp(argv[1], L"none") != 0 && wcscmp(argv[1], L"read") != 0)) {
        fprintf(stderr, "usage: HOLDOPEN none|read FILE\n");
        return 3;
    }
    bool reader = wcscmp(argv[1], L"read") == 0;
    HANDLE file = CreateFileW(argv[2], reader ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                              reader ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "HOLDOPEN: cannot open the file (%lu)\n", GetLastError());
        return 3;
    }
    printf("held\n");
    fflush(stdout);
    char rest[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), rest, sizeof rest, &read, nullptr) && read > 0) {
    }
    CloseHandle(file);
    return 0;
}
