// The kernel32 calls of the Windows layer whose failure changes what the
// run does, named in one place, as SQLite's OS layers name their system
// calls: KORVAL_FAILABLE_KERNEL32_CALLS(X) gives X(name) for each.  The
// layer makes each of them as KERNEL32(name); the shipped korval.exe calls
// kernel32 directly (KERNEL32(CreateFileW) is CreateFileW), the countdown
// build of the tests, made with KORVAL_COUNTDOWN, calls the countdown's
// stand-ins (tests/windows/countdown_calls.h), which fail the Nth of these
// calls as Windows fails it.  The layer's other calls either cannot fail
// or fail harmlessly (a beep not heard, a colour not set, the console's
// look-up that tells a console from a file); the countdown build also
// takes some of those: SetConsoleCtrlHandler and ExitProcess, to follow
// the run; the console handler's wait for the walk (Sleep), so that the
// test machine's load cannot outlast it; and the wait for the console that
// another thread holds (EnterCriticalSection), so that the handler's thread
// and the program's meet in the order that tells the console's races.
#ifndef KORVAL_PLATFORM_WINDOWS_KERNEL32_CALLS_H
#define KORVAL_PLATFORM_WINDOWS_KERNEL32_CALLS_H

#include <windows.h>

#define KORVAL_FAILABLE_KERNEL32_CALLS(X)                                                          \
    X(CreateFileW) X(ReadFile) X(WriteFile) X(SetFilePointer) X(SetEndOfFile)                      \
    X(FlushFileBuffers) X(CloseHandle)                                                             \
    X(FindFirstFileW) X(FindNextFileW) X(FindClose) X(GetFileAttributesW)                          \
    X(GetFileInformationByHandle) X(GetFullPathNameW) X(MultiByteToWideChar) X(HeapAlloc)         \
    X(HeapReAlloc) X(ReadConsoleInputW) X(WriteConsoleW) X(SetConsoleMode)

#ifdef KORVAL_COUNTDOWN
#include "countdown_calls.h"
#define KERNEL32(call) COUNTDOWN_##call
#else
#define KERNEL32(call) call
#endif

#endif
