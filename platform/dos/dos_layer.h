// What the files of the DOS layer share, declared once: machine access
// (machine.cpp), DOS's services (services.cpp), and the screen's and the
// handlers' set-up that start-up calls.  Each of the layer's other files
// holds one section of os.h, named as in every layer; link-time
// optimisation sees across them, so the program is as small as in one file.
//
// The layer: INT 21h for the command line, files, directory search, keys,
// output and exit; the video BIOS (INT 10h) for the screen; the PC timer
// and speaker ports for the tone; the program's own INT 23h and INT 1Bh
// handler for Ctrl-C and Ctrl-Break and its INT 24h handler (in startup.S;
// their set-up and notes in breaks.cpp).  The program runs as a
// .COM file: one segment, so every near pointer is an offset into it, and
// DOS's DS:DX name arguments are plain pointers.  Nothing outside
// platform/dos/ includes this header.
#ifndef KORVAL_PLATFORM_DOS_LAYER_H
#define KORVAL_PLATFORM_DOS_LAYER_H

#include "layer.h"
#include "names.h"
#include "os.h"

// The handlers (startup.S) and their notes (breaks.cpp).
extern "C" void dos_break_handler();
extern "C" void dos_critical_error_handler();
extern "C" volatile uint8_t dos_break_noted;
extern "C" volatile uint8_t dos_fail_noted;

namespace dos_layer {

// ---- machine access (machine.cpp) -----------------------------------------
// (Each routine's comment stands at its definition.)

// The registers an interrupt takes and gives: 16 bits wide, as DOS and the
// BIOS use them.  None of the services called through them takes or gives
// SI or DI (the folder's full name, which does, makes its own call).
struct REGISTERS {
    uint16_t ax, bx, cx, dx;
};

// Calls interrupt VECTOR with the registers; answers false when the carry
// flag comes back set (DOS's and the BIOS's sign of an error).  DOS keeps
// every register it does not answer in; some BIOSes do not keep BP, SI or
// DI, so around a BIOS call BP is kept by hand and SI and DI are given up.
// Always inlined: the registers then go straight into the interrupt, not
// through memory.
template <int VECTOR>
[[gnu::always_inline]] inline bool call_interrupt(REGISTERS& r) {
    bool carry;
    if constexpr (VECTOR == 0x21) {
        asm volatile("int %[vector]"
                     : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                     : [vector] "i"(VECTOR)
                     : "memory");
    } else {
        asm volatile("pushl %%ebp\n\tint %[vector]\n\tpopl %%ebp"
                     : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                     : [vector] "i"(VECTOR)
                     : "esi", "edi", "memory");
    }
    return !carry;
}

[[gnu::always_inline]] inline bool dos(REGISTERS& r) { return call_interrupt<0x21>(r); }

[[gnu::always_inline]] inline void video_bios(REGISTERS& r) { call_interrupt<0x10>(r); }

uint16_t code_segment();
uint16_t near(const void* pointer);
void bios_wait(uint32_t microseconds);
bool bios_next_key(uint16_t* key);
uint32_t read_far_dword(uint16_t segment, uint16_t offset);
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
void set_vector(uint16_t offset, uint32_t vector);

// ---- DOS services (services.cpp) ------------------------------------------

enum {
    STDIN_HANDLE = 0,
    STDOUT_HANDLE = 1,
    STDERR_HANDLE = 2,
    DEVICE_BIT = 0x80,
    CONSOLE_INPUT_BIT = 0x01,
    CONSOLE_OUTPUT_BIT = 0x02,
    OPEN_READ = 0,
    OPEN_READ_WRITE = 2,
    OPEN_READ_DENY_NONE = 0x40,   // DOS 3 and later: others keep every access
};

extern unsigned dos_version;   // major * 256 + minor
// Whether standard input and output are the console, as start-up finds.
extern bool input_is_console;
extern bool output_is_console;

bool is_console(uint16_t handle, uint32_t console_bit);
int dos_read(uint16_t handle, void* buffer, uint16_t count);
int dos_write(uint16_t handle, const void* buffer, uint16_t count);
bool dos_close(uint16_t handle);
// Opens NAME with MODE; on a failure, DOS's error code (0 for a device or
// a name refused) in dos_open_error.
RESULT dos_open(const char* name, uint8_t mode, FILE_HANDLE* file);
extern uint16_t dos_open_error;
bool is_read_only(const char* name);
void set_dta(FFBLK* ffblk);
[[noreturn]] void dos_exit(int status);

// ---- set up at start-up (screen.cpp, breaks.cpp) --------------------------

void set_up_screen();
void take_handlers();

}  // namespace dos_layer

#endif
