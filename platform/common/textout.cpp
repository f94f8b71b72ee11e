// Text output, the same on every target: "\n" becomes CR LF, "%s" takes a
// name, a byte of KORVAL_BLANK_RUN or more the run of blanks that the build
// packed into it (cmake/pack-texts.cmake), and output is held in blocks of
// 512 bytes unless it goes to the console, where every call is written
// through before it returns.  Each layer's GETCH and CLRSCR write the block
// out first.
#include <string.h>

#include "layer.h"
#include "names.h"
#include "os.h"

namespace {

enum { BLOCK_SIZE = 512 };

char block[BLOCK_SIZE];
size_t block_used = 0;
bool output_lost = false;

void put_char(char c) {
    if (block_used == BLOCK_SIZE) {
        FLUSH_OUTPUT();
    }
    block[block_used++] = c;
}

// A name from outside, each control character shown as "?".
void put_name(const char* name) {
    while (*name != '\0') {
        int shown = CHARACTER_SHOWN(name, TARGET_NAMES_IN_UTF8);
        int length = shown < 0 ? -shown : shown;
        if (shown < 0) {
            put_char('?');
        }
        for (int i = 0; i < shown; ++i) {
            put_char(name[i]);
        }
        name += length;
    }
}

void put_text(const char* text, const char* name) {
    for (const char* p = text; *p != '\0'; ++p) {
        int blanks = static_cast<unsigned char>(*p) - KORVAL_BLANK_RUN;   // a packed run
        if (blanks >= 0) {
            while (blanks-- > 0) {
                put_char(' ');
            }
        } else if (*p == '\n') {
            put_char('\r');
            put_char('\n');
        } else if (name != nullptr && p[0] == '%' && p[1] == 's') {
            put_name(name);
            ++p;
        } else {
            put_char(*p);
        }
    }
    if (LAYER_OUTPUT_IS_CONSOLE()) {
        FLUSH_OUTPUT();
    }
}

}  // namespace

void FLUSH_OUTPUT() {
    if (block_used > 0 && !output_lost) {
        output_lost = !LAYER_WRITE_OUTPUT(block, block_used);
    }
    block_used = 0;
}

int FINISH_OUTPUT(int status) {
    const char* lost = "KORVAL: the report could not be written in full\r\n";
    FLUSH_OUTPUT();
    if (!output_lost) {
        return status;
    }
    LAYER_WRITE_ERROR(lost, strlen(lost));
    return 1;
}

void PRINT(const char* text) { put_text(text, nullptr); }

void PRINT_NAME(const char* text, const char* name) { put_text(text, name); }
