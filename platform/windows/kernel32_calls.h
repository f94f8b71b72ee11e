// The kernel32 calls of the Windows layer that can fail, named in one place,
// as SQLite's OS layers name their system calls.  The shipped korval.exe
// calls kernel32 directly (KERNEL32(CreateFileW) is CreateFileW); the
// countdown build of the tests, made with KORVAL_COUNTDOWN, calls the
// countdown's stand-ins (tests/windows/countdown_calls.h), which fail the
// Nth of these calls as Windows fails it.
#ifndef KORVAL_PLATFORM_WINDOWS_KERNEL32_CALLS_H
#define KORVAL_PLATFORM_WINDOWS_KERNEL32_CALLS_H

#include <windows.h>

#ifdef KORVAL_COUNTDOWN
#include "countdown_calls.h"
#define KERNEL32(call) COUNTDOWN_##call
#else
#define KERNEL32(call) call
#endif

#endif
