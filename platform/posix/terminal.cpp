// The terminal's state, which the layer's other files share (posix_layer.h):
// the controlling terminal for the clear and the tone, and standard
// input's modes for the key wait, which the signal handler (breaks.cpp)
// gives back as they were found.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>

#include "posix_layer.h"

namespace posix_layer {

// The controlling terminal, for the screen clear and the tone: never
// standard output, so both work when output is redirected.
int terminal_fd = -1;
bool terminal_is_virtual_console = false;
bool terminal_colours_changed = false;
bool output_is_terminal = false;
// Whether the terminal takes escape sequences: not with TERM unset, empty
// or "dumb", where the clear and the colours are left out.
bool terminal_takes_escapes = false;
// The DOS attribute light grey on black, the console's own colours, which
// a terminal shows as its own default colours, whatever its theme.
enum { ATTRIBUTE_OWN_COLOURS = 7 };
int text_attribute = ATTRIBUTE_OWN_COLOURS;

// Standard input's terminal modes as found, and whether the key wait has
// switched them; read by the signal handler.
struct termios input_modes_found;
bool input_is_terminal = false;
volatile sig_atomic_t input_in_key_mode = 0;

// Writes all of BYTES to FD; false when a write failed first.
bool write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

void write_to_terminal(const char* text) {
    if (terminal_fd >= 0) {
        write_all(terminal_fd, text, strlen(text));
    }
}

void leave_key_mode() {
    if (input_in_key_mode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &input_modes_found);
        input_in_key_mode = 0;
    }
}

// Gives the terminal back as it was found: its modes, silence, its colours.
void restore_terminal() {
    leave_key_mode();
    NOSOUND_on_terminal();
    if (terminal_colours_changed) {
        write_to_terminal("\x1b[0m");
    }
}

// What start-up finds: the controlling terminal, whether it takes escapes,
// whether standard input and output are terminals, and standard input's
// modes to give back; then the signals are taken.
void start_console() {
    terminal_fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
#if HAVE_CONSOLE_TONE
    int keyboard_type = 0;
    terminal_is_virtual_console =
        terminal_fd >= 0 && ioctl(terminal_fd, KDGKBTYPE, &keyboard_type) == 0;
#endif
    const char* terminal_type = getenv("TERM");
    terminal_takes_escapes = terminal_type != nullptr && terminal_type[0] != '\0' &&
                             strcmp(terminal_type, "dumb") != 0;
    output_is_terminal = isatty(STDOUT_FILENO);
    input_is_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &input_modes_found) == 0;
    catch_signals();
}

// The DOS attribute's colours as ANSI colour numbers (DOS counts blue as 1,
// ANSI counts red as 1); light grey on black as the terminal's own.
void put_attribute_on_terminal(int attribute) {
    if (attribute == ATTRIBUTE_OWN_COLOURS) {
        write_to_terminal("\x1b[0m");
        return;
    }
    static const char ansi_of_dos[] = "04261537";
    char sequence[] = "\x1b[0;3f;4bm";
    sequence[5] = ansi_of_dos[attribute & 7];
    sequence[8] = ansi_of_dos[(attribute >> 4) & 7];
    if (attribute & 8) {
        sequence[2] = '1';   // high intensity foreground
    }
    write_to_terminal(sequence);
    terminal_colours_changed = true;
}

}  // namespace posix_layer
