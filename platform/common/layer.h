// Between the layers and the parts of platform/ that they share.  Nothing
// above platform/ includes this header.
#ifndef KORVAL_PLATFORM_LAYER_H
#define KORVAL_PLATFORM_LAYER_H

#include <stddef.h>

#include "os.h"   // RESULT, the results' one convention

// ---- provided by each layer, for the shared parts -------------------------

// True when standard output is the console (written through at once),
// false when it is a file or a pipe (written in blocks).
bool LAYER_OUTPUT_IS_CONSOLE();

// Writes bytes to standard output as they are: OP_OK, or OP_FAILED when not
// all of them could be written (a full disk, an I/O error, a reader that
// went away).
RESULT LAYER_WRITE_OUTPUT(const char* bytes, size_t count);

// Writes bytes to standard error (on DOS, handle 2: the console).
void LAYER_WRITE_ERROR(const char* bytes, size_t count);

// Provided by each hosted layer (POSIX, Windows), for its growing lists
// (growing_list.h): resizes *BLOCK (null for a new one) to BYTES of memory
// from the system, keeping its contents: OP_OK with *BLOCK the resized
// block, or OP_OUT_OF_MEMORY with *BLOCK as it was.
RESULT LAYER_RESIZE_MEMORY(void** block, size_t bytes);

// The steps of the program's end that differ between the systems, for
// ending.cpp.  LAYER_BREAK_HELD: true when a break came while breaks were
// held.  LAYER_LEAVE_CONSOLE: the console as it was found (its modes,
// colours and tone; on DOS the disk buffers written out and INT 1Bh back;
// on POSIX the searches in progress ended too).
// LAYER_EXIT ends the process with STATUS; LAYER_END_BY_BREAK ends it the
// way the system ends a program on a break, so that what ran it stops too.
bool LAYER_BREAK_HELD();
void LAYER_LEAVE_CONSOLE();
[[noreturn]] void LAYER_EXIT(int status);
[[noreturn]] void LAYER_END_BY_BREAK();

// ---- provided by the shared parts, for the layers --------------------------

// The PC timer's clock, of which a tone's pitch is a divisor.
enum { PIT_CLOCK_HZ = 1193181 };

// Writes out whatever text output is still held back (textout.cpp).  The
// layers call it before they clear the screen or wait for a key;
// FINISH_OUTPUT calls it at the end.
// Once a write has failed, nothing more is written: the report is lost
// from there on, and no later line may seem to follow the earlier ones.
void FLUSH_OUTPUT();

// Writes out what is held back and answers the program's exit status: STATUS,
// or 1 when the report could not be written in full, which a line on
// standard error then says.  EXIT_PROGRAM and STOP_AT_BREAK (ending.cpp)
// end through it.
int FINISH_OUTPUT(int status);

#endif
