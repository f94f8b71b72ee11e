// What the shared parts of platform/ need from the layer of each target.
// Nothing above platform/ includes this header.
#ifndef KORVAL_PLATFORM_LAYER_H
#define KORVAL_PLATFORM_LAYER_H

#include <stddef.h>

// True when standard output is the console (written through at once),
// false when it is a file or a pipe (written in blocks).
bool OS_OUTPUT_IS_CONSOLE();

// Writes bytes to standard output as they are; a failure is dropped, since
// the program has nowhere else to report it and the stamping must go on.
void OS_WRITE_OUTPUT(const char* bytes, size_t count);

// Called before any text is put out: a wait for a key is over, so the
// layer can give the console back its ordinary modes.
void OS_END_KEY_WAIT();

// Writes out whatever text output is still held back (textout.cpp).  The
// layers call it before they clear the screen, wait for a key or exit.
void FLUSH_OUTPUT();

#endif
