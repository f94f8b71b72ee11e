// The layer's start-up, dos_start (called by startup.S): the command
// tail, the argument vector, the handlers and the screen, then the run.
#include <string.h>

#include "cmdtail.h"
#include "dos_layer.h"

using namespace dos_layer;

namespace {

enum { PSP_TAIL_LENGTH = 0x80, PSP_TAIL = 0x81, MAX_WORDS = 64 };

char tail_words[128];
// Nothing reads the program's name: element 0 of the vector is there so
// that the count of words is one more than the arguments, as in C.
char program_name[] = "KORVAL.COM";
char* argument_vector[MAX_WORDS + 2];

}  // namespace

extern "C" [[noreturn]] void dos_start() {
    // The command tail lives in the PSP where DOS's default DTA is: copy it
    // out before any directory search can overwrite it.
    char tail[128];
    uint8_t length = *reinterpret_cast<const uint8_t*>(PSP_TAIL_LENGTH);
    if (length > 126) {
        length = 126;
    }
    memcpy(tail, reinterpret_cast<const char*>(PSP_TAIL), length);

    REGISTERS version = {0x3000, 0, 0, 0};
    dos(version);
    dos_version = ((version.ax & 0xFF) << 8) | ((version.ax >> 8) & 0xFF);

    argument_vector[0] = program_name;
    int words = SPLIT_COMMAND_TAIL(tail, length, tail_words, argument_vector + 1, MAX_WORDS);
    argument_vector[words + 1] = nullptr;

    input_is_console = is_console(STDIN_HANDLE, CONSOLE_INPUT_BIT);
    output_is_console = is_console(STDOUT_HANDLE, CONSOLE_OUTPUT_BIT);
    take_handlers();
    set_up_screen();
    MAIN(words + 1, argument_vector);
}
