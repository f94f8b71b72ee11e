// The tone: a Linux virtual console's own, or the terminal's bell.
#include <sys/ioctl.h>
#include <time.h>

#include "posix_layer.h"

namespace posix_layer {

// Silence, also from the signal handler: the ioctl is one system call,
// safe there, though POSIX does not list it as async-signal-safe.
void NOSOUND_on_terminal() {
#if HAVE_CONSOLE_TONE
    if (terminal_is_virtual_console) {
        ioctl(terminal_fd, KIOCSOUND, 0);
    }
#endif
}

}  // namespace posix_layer

using namespace posix_layer;

// A Linux virtual console sounds the tone itself; any other terminal rings
// its bell.
void SOUND(unsigned hertz) {
#if HAVE_CONSOLE_TONE
    if (terminal_is_virtual_console) {
        ioctl(terminal_fd, KIOCSOUND, PIT_CLOCK_HZ / hertz);
        return;
    }
#endif
    write_to_terminal("\a");
}

void DELAY(unsigned milliseconds) {
    struct timespec left = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void NOSOUND() { NOSOUND_on_terminal(); }
