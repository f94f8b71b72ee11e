// Breaks and exit: the signals that end the program, their handler and
// hold, and the layer's own steps of the program's end.
#include <stdlib.h>
#include <sys/resource.h>

#include "posix_layer.h"

namespace posix_layer {

// Whether the signals that end the program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) are held from HOLD_BREAKS on, and the first one that came since
// (0 for none): the walk ends after the member in hand, with every line
// written out, and then by that very signal.
volatile sig_atomic_t holding_breaks = 0;
volatile sig_atomic_t break_held = 0;

// The handler: while breaks are held it notes the first signal for
// TAKE_HELD_BREAK; else it gives the terminal back and lets the signal end
// the program as it would have.
void on_fatal_signal(int signal_number) {
    if (holding_breaks) {
        if (break_held == 0) {
            break_held = signal_number;
        }
        return;
    }
    restore_terminal();   // only async-signal-safe calls inside
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Takes the signals that end the program from the start, so that the
// terminal is given back before they end it, and ignores SIGPIPE: a reader
// that goes away must not kill the run half way through a walk, whose
// writes fail instead.
void catch_signals() {
    signal(SIGPIPE, SIG_IGN);
    static const int fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
    for (int s : fatal_signals) {
        signal(s, on_fatal_signal);
    }
}

}  // namespace posix_layer

using namespace posix_layer;

// Ends the program by the signal that was held, or by SIGINT for a Ctrl-C
// read as a key, as the terminal's Ctrl-C would: the shell then sees
// status 128 + the signal's number and stops a loop.  A Ctrl-C read as a
// key never reached the terminal's foreground process group, so it goes
// to that group now, as the terminal would have sent it; a held signal has
// reached its receivers already.  A held SIGQUIT leaves no core dump: the
// program did not fail, it was told to stop.
void LAYER_END_BY_BREAK() {
    int signal_number = break_held != 0 ? static_cast<int>(break_held) : SIGINT;
    signal(signal_number, SIG_DFL);
    if (signal_number == SIGQUIT) {
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
    }
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, signal_number);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    if (break_held == 0 && input_is_terminal && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        kill(0, SIGINT);
    }
    raise(signal_number);
    _exit(128 + signal_number);   // only if the signal could not end the program
}

void HOLD_BREAKS() { holding_breaks = 1; }

bool LAYER_BREAK_HELD() { return break_held != 0; }

void LAYER_LEAVE_CONSOLE() {
    restore_terminal();
    end_searches();
}

void LAYER_EXIT(int status) { exit(status); }
