// The few C string routines the program uses, supplied by the DOS layer
// (libc.cpp): the DOS build has no C library.
#ifndef KORVAL_DOS_STRING_H
#define KORVAL_DOS_STRING_H

#include <stddef.h>

extern "C" {
void* memset(void* destination, int value, size_t count);
void* memcpy(void* destination, const void* source, size_t count);
size_t strlen(const char* text);
char* strcpy(char* destination, const char* source);
char* strcat(char* destination, const char* source);
char* strncpy(char* destination, const char* source, size_t count);
int strcmp(const char* a, const char* b);
}

// C++'s const-correct forms, as <cstring> gives them.
const char* strchr(const char* text, int c);
char* strchr(char* text, int c);
const char* strrchr(const char* text, int c);
char* strrchr(char* text, int c);

#endif
