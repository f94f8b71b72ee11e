// The keys: one at a time from standard input, a terminal in key mode.
#include <poll.h>

#include "posix_layer.h"

using namespace posix_layer;

namespace {

enum { ESCAPE = 0x1B, KEY_SEQUENCE_WAIT_MS = 50 };

// Key mode: each byte as it is typed, without echo, and none of the
// terminal's own keys (Ctrl-C, Ctrl-S, Ctrl-V) nor CR turned into LF;
// standard input as found when its modes cannot be set.
void enter_key_mode() {
    if (!input_is_terminal || input_in_key_mode) {
        return;
    }
    struct termios raw = input_modes_found;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        input_in_key_mode = 1;
    }
}

// One byte of standard input: false at end of input or on an error.
bool read_input_byte(unsigned char* byte) {
    for (;;) {
        ssize_t n = read(STDIN_FILENO, byte, 1);
        if (n == 1) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

bool input_arrives_within(int milliseconds) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    for (;;) {
        int ready = poll(&input, 1, milliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

// After ESC and one more byte: consumes the rest of a CSI or SS3 sequence
// up to its final byte, so nothing of the key is left for the shell.
void consume_key_sequence(unsigned char introducer) {
    if (introducer != '[' && introducer != 'O') {
        return;   // ESC and one character, as Alt+key sends
    }
    unsigned char byte = 0;
    while (input_arrives_within(KEY_SEQUENCE_WAIT_MS) && read_input_byte(&byte)) {
        if (byte >= 0x40 && byte <= 0x7E) {
            return;
        }
    }
}

}  // namespace

int GETCH() {
    FLUSH_OUTPUT();   // the prompt is out before the wait, even into a pipe
    enter_key_mode();
    unsigned char byte = 0;
    if (!read_input_byte(&byte)) {
        return KEY_END_OF_INPUT;
    }
    // Key mode turns off the terminal's own Ctrl-C, so it comes as its byte.
    cc_t interrupt = input_modes_found.c_cc[VINTR];
    if (input_in_key_mode && interrupt != _POSIX_VDISABLE && byte == interrupt) {
        return KEY_BREAK;
    }
    if (byte == ESCAPE && input_is_terminal && input_arrives_within(KEY_SEQUENCE_WAIT_MS)) {
        unsigned char introducer = 0;
        if (read_input_byte(&introducer)) {
            consume_key_sequence(introducer);
        }
        return 0;   // an extended key
    }
    return byte;
}

void END_KEY_WAIT() { leave_key_mode(); }
