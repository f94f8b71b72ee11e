// Breaks and exit: the program's own Ctrl-C, Ctrl-Break and critical-error
// handlers taken and given back, the notes they leave, and the layer's own
// steps of the end.  The handlers themselves are in startup.S: they run as
// interrupts, in assembly.
#include "dos_layer.h"

using namespace dos_layer;

namespace {

enum {
    BREAK_VECTOR = 0x1B * 4,        // the BIOS's Ctrl-Break
    CTRL_C_VECTOR = 0x23 * 4,       // DOS's Ctrl-C
    CRITICAL_ERROR_VECTOR = 0x24 * 4,
    PSP_CTRL_C_VECTOR = 0x0E,       // INT 23h as the program was started with
    CTRL_C_KEY = 0x2E03,            // scan code and character of Ctrl-C
};

}  // namespace

// INT 1Bh as found: DOS puts INT 23h and INT 24h back itself when the
// program ends, but not INT 1Bh, so every end of the program's own puts it
// back, and so does the critical-error handler before it lets DOS abort.
extern "C" uint32_t dos_break_vector_found;
uint32_t dos_break_vector_found;

// Set by dos_break_handler, and by dos_critical_error_handler when it
// answers Fail; the program reads them and acts on them.
volatile uint8_t dos_break_noted;
volatile uint8_t dos_fail_noted;

namespace dos_layer {

// VECTOR pointing at HANDLER, in this program's segment.
uint32_t vector_of(void (*handler)()) {
    return (static_cast<uint32_t>(code_segment()) << 16) |
           near(reinterpret_cast<const void*>(handler));
}

// The program's own handlers for the run: Ctrl-C and Ctrl-Break, and DOS's
// critical errors.
void take_handlers() {
    dos_break_vector_found = read_far_dword(0, BREAK_VECTOR);
    set_vector(BREAK_VECTOR, vector_of(dos_break_handler));
    set_vector(CTRL_C_VECTOR, vector_of(dos_break_handler));
    set_vector(CRITICAL_ERROR_VECTOR, vector_of(dos_critical_error_handler));
}

// A disk buffer that DOS could not write out (a write-protected floppy)
// is written again now, while the program's critical-error handler fails
// it, and not by DOS after the program has ended, with no one to answer.
void write_out_disk_buffers() {
    REGISTERS reset = {0x0D00, 0, 0, 0};
    dos(reset);
}

}  // namespace dos_layer

// DOS's own Ctrl-C ending: with the program's handlers gone, a Ctrl-C put
// in the keyboard buffer and a call that looks for one (INT 21h AH=0Bh):
// DOS shows ^C and calls the INT 23h that the program was started with,
// which ends it (and in a batch file asks whether to stop the batch).  A
// DOS that looks for none ends it here with status 130, as a POSIX shell
// reports a Ctrl-C.
void LAYER_END_BY_BREAK() {
    set_vector(CTRL_C_VECTOR, *reinterpret_cast<const uint32_t*>(PSP_CTRL_C_VECTOR));
    REGISTERS key = {0x0500, 0, CTRL_C_KEY, 0};
    call_interrupt<0x16>(key);
    REGISTERS look = {0x0B00, 0, 0, 0};
    dos(look);
    if (static_cast<uint8_t>(look.ax) != 0) {
        REGISTERS take = {0x0700, 0, 0, 0};   // the Ctrl-C that DOS left there
        dos(take);
    }
    dos_exit(130);
}

void HOLD_BREAKS() {}   // the handler only takes note of a break

bool LAYER_BREAK_HELD() { return dos_break_noted; }

void LAYER_LEAVE_CONSOLE() {
    write_out_disk_buffers();
    set_vector(BREAK_VECTOR, dos_break_vector_found);
}

void LAYER_EXIT(int status) { dos_exit(status); }
