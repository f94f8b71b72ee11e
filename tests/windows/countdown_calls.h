// Stand-ins for the kernel32 calls of the Windows layer that can fail, for
// the countdown build of korval.exe (see platform/windows/kernel32_calls.h):
// each counts, and the one numbered KORVAL_COUNTDOWN (an environment
// variable) fails with an error that call really gives; KORVAL_COUNTDOWN_MODE
// 2 picks the second way to fail where a call has two.  ExitProcess writes the
// count and the call that failed to the file KORVAL_COUNT_LOG first.
// With KORVAL_COUNTDOWN_EVENT set to a console event's number, the Nth call
// does not fail: the program's console handler gets that event on a
// thread of its own, as Windows calls it, and the call goes on.
// KORVAL_FAULT=open:NAME:hardlink=PATH or open:NAME:replace swaps a member
// after its listing, as the fault library's open faults do on POSIX.
#ifndef KORVAL_TESTS_WINDOWS_COUNTDOWN_CALLS_H
#define KORVAL_TESTS_WINDOWS_COUNTDOWN_CALLS_H

#include <windows.h>

HANDLE COUNTDOWN_CreateFileW(LPCWSTR name, DWORD access, DWORD sharing,
                             LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                             HANDLE template_file);
BOOL COUNTDOWN_ReadFile(HANDLE file, LPVOID bytes, DWORD count, LPDWORD read,
                        LPOVERLAPPED overlapped);
BOOL COUNTDOWN_WriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                         LPOVERLAPPED overlapped);
BOOL COUNTDOWN_FlushFileBuffers(HANDLE file);
BOOL COUNTDOWN_CloseHandle(HANDLE handle);
HANDLE COUNTDOWN_FindFirstFileW(LPCWSTR name, LPWIN32_FIND_DATAW entry);
BOOL COUNTDOWN_FindNextFileW(HANDLE listing, LPWIN32_FIND_DATAW entry);
DWORD COUNTDOWN_GetFileAttributesW(LPCWSTR name);
BOOL COUNTDOWN_GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
LPVOID COUNTDOWN_HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID COUNTDOWN_HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
BOOL COUNTDOWN_SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
[[noreturn]] void COUNTDOWN_ExitProcess(UINT status);

#endif
