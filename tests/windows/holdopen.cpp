// HOLDOPEN SHARING FILE: opens FILE for reading and writing as another
// program (the database) holds a member, sharing it with nobody (SHARING
// "none") or with readers and writers ("all"); prints "held" and keeps it
// open until its standard input ends.  A test helper for korval.exe under
// Wine.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (wcscmp(argv[1], L"none") != 0 && wcscmp(argv[1], L"all") != 0)) {
        fprintf(stderr, "usage: HOLDOPEN none|all FILE\n");
        return 3;
    }
    DWORD sharing = wcscmp(argv[1], L"all") == 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                              OPEN_EXISTING, 0, nullptr);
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
