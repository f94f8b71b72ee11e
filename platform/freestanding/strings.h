// The few C string and memory routines that the programs without a C
// library (the DOS and Windows builds) use, from strings.cpp.  The DOS
// build takes its <string.h> from include/; the Windows build declares
// them with MinGW-w64's own headers and links these definitions.  A test may
// define FREESTANDING_NAME to give them names of their own, so that they
// can be checked beside the host's C library.
#ifndef KORVAL_PLATFORM_FREESTANDING_STRINGS_H
#define KORVAL_PLATFORM_FREESTANDING_STRINGS_H

#include <stddef.h>

#ifndef FREESTANDING_NAME
#define FREESTANDING_NAME(name) name
#endif

extern "C" {
void* FREESTANDING_NAME(memset)(void* destination, int value, size_t count);
void* FREESTANDING_NAME(memcpy)(void* destination, const void* source, size_t count);
int FREESTANDING_NAME(memcmp)(const void* a, const void* b, size_t count);
size_t FREESTANDING_NAME(strlen)(const char* text);
char* FREESTANDING_NAME(strcpy)(char* destination, const char* source);
char* FREESTANDING_NAME(strcat)(char* destination, const char* source);
int FREESTANDING_NAME(strcmp)(const char* a, const char* b);
// In C's form, as the system's own headers declare them where there are
// some (MinGW-w64's, in the Windows build).
char* FREESTANDING_NAME(strchr)(const char* text, int c);
char* FREESTANDING_NAME(strrchr)(const char* text, int c);
}

#endif
