// The screen: its clear on the controlling terminal, in the attribute's colours.
#include "posix_layer.h"

using namespace posix_layer;

void TEXTATTR(int attribute) { text_attribute = attribute; }

void CLRSCR() {
    FLUSH_OUTPUT();
    if (terminal_fd < 0 || !terminal_takes_escapes) {
        return;
    }
    put_attribute_on_terminal(text_attribute);
    write_to_terminal("\x1b[H\x1b[2J");
}
