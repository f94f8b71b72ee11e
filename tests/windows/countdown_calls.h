// Stand-ins for the kernel32 calls of the Windows layer that can fail, for
// the countdown build of korval.exe (see platform/windows/kernel32_calls.h):
// each counts, and the one numbered KORVAL_COUNTDOWN (an environment
// variable) fails with an error that call really gives; KORVAL_COUNTDOWN_MODE
// 2 picks the second way to fail where a call has two.  ExitProcess writes the
// count and the call that failed to the file KORVAL_COUNT_LOG first.
// With KORVAL_COUNTDOWN_EVENT set to a console event's number, the Nth call
// does not fail: the program's console handler gets that event on a
// thread of its own, as Windows calls it, and the call goes on once the
// handler has returned, waits for the walk, waits for the console that the
// program's thread holds, or ends the process.  The handler's end lets the
// program's thread go on to its next call first, as a thread of a process
// that another thread ends may, so that a change of the console made there
// is seen.  The wait for the walk lasts a minute
// here, longer than any load of the test machine can keep the walk from
// ending the run itself: which of the two ends it does not depend on the
// machine's speed.
// KORVAL_FAULT=open:NAME:hardlink=PATH, open:NAME:replace (or one of its
// kinds, countdown_calls.cpp) swaps a member after its listing, and
// close:NAME:rename=OTHER renames a file over another after its close, as
// the fault library's faults of those names do on POSIX.
// KORVAL_FAULT=FindFirstFileW:*:ERROR or FindNextFileW:*:ERROR fails every
// such call with the system error ERROR (in decimal).
#ifndef KORVAL_TESTS_WINDOWS_COUNTDOWN_CALLS_H
#define KORVAL_TESTS_WINDOWS_COUNTDOWN_CALLS_H

#include <windows.h>

#include "kernel32_calls.h"

// A stand-in of the same type as each failable call, and of those that the
// countdown follows or stretches.
#define KORVAL_DECLARE_STAND_IN(call) decltype(call) COUNTDOWN_##call;
KORVAL_FAILABLE_KERNEL32_CALLS(KORVAL_DECLARE_STAND_IN)
KORVAL_DECLARE_STAND_IN(SetConsoleCtrlHandler)
KORVAL_DECLARE_STAND_IN(Sleep)
KORVAL_DECLARE_STAND_IN(EnterCriticalSection)
#undef KORVAL_DECLARE_STAND_IN
[[noreturn]] void COUNTDOWN_ExitProcess(UINT status);

#endif
