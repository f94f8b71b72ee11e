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
// after its listing, as the fault library's open faults do on POSIX;
// KORVAL_FAULT=FindFirstFileW:*:ERROR or FindNextFileW:*:ERROR fails every
// such call with the system error ERROR (in decimal).
#ifndef KORVAL_TESTS_WINDOWS_COUNTDOWN_CALLS_H
#define KORVAL_TESTS_WINDOWS_COUNTDOWN_CALLS_H

#include <windows.h>

#include "kernel32_calls.h"

// A stand-in of the same type as each failable call, and of the two that
// the countdown follows.
#define KORVAL_DECLARE_STAND_IN(call) decltype(call) COUNTDOWN_##call;
KORVAL_FAILABLE_KERNEL32_CALLS(KORVAL_DECLARE_STAND_IN)
KORVAL_DECLARE_STAND_IN(SetConsoleCtrlHandler)
#undef KORVAL_DECLARE_STAND_IN
[[noreturn]] void COUNTDOWN_ExitProcess(UINT status);

#endif
