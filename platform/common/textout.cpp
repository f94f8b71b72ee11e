// Text output, the same on every target: "\n" becomes CR LF, "%s" takes a
// name, a byte of KORVAL_BLANK_RUN or more the run of blanks that the build
// packed into it (cmake/pack-texts.cmake), and output is held in blocks of
// 512 bytes (the check's report: of TARGET_REPORT_BLOCK_SIZE) unless it
// goes to the console, where every call is written through before it
// returns.  Each layer's GETCH and CLRSCR write the block out first.
#include <string.h>

#include "layer.h"
#include "names.h"
#include "os.h"

namespace {

constexpr size_t BLOCK_SIZE = 512;

// Where the report's blocks are the run's (DOS), the block's size is a
// constant, and the report costs no byte.
constexpr bool REPORT_BLOCKS_DIFFER = TARGET_REPORT_BLOCK_SIZE != BLOCK_SIZE;
constexpr size_t BLOCK_ROOM = REPORT_BLOCKS_DIFFER && TARGET_REPORT_BLOCK_SIZE > BLOCK_SIZE
                                  ? TARGET_REPORT_BLOCK_SIZE
                                  : BLOCK_SIZE;

char block[BLOCK_ROOM];
size_t block_used = 0;
size_t report_block_size = BLOCK_SIZE;
bool output_lost = false;

size_t block_size() { return REPORT_BLOCKS_DIFFER ? report_block_size : BLOCK_SIZE; }

void put_char(char c) {
    if (block_used == block_size()) {
        FLUSH_OUTPUT();
    }
    block[block_used++] = c;
}

// A name from outside, each control character shown as "?"; nothing put
// when only LOOKING.  True when no character is shown as "?".
bool put_name(const char* name, bool looking) {
    bool as_it_is = true;
    while (*name != '\0') {
        int shown = CHARACTER_SHOWN(name, TARGET_NAMES_IN_UTF8);
        int length = shown < 0 ? -shown : shown;
        as_it_is = as_it_is && shown > 0;
        if (shown < 0 && !looking) {
            put_char('?');
        }
        for (int i = 0; i < shown && !looking; ++i) {
            put_char(name[i]);
        }
        name += length;
    }
    return as_it_is;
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
            put_name(name, false);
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
        output_lost = LAYER_WRITE_OUTPUT(block, block_used) != OP_OK;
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

void REPORT_IN_BLOCKS() {
    if (REPORT_BLOCKS_DIFFER) {
        report_block_size = TARGET_REPORT_BLOCK_SIZE;
    }
}

void PRINT(const char* text) { put_text(text, nullptr); }

void PRINT_NAME(const char* text, const char* name) { put_text(text, name); }

bool SHOWN_AS_IT_IS(const char* name) { return put_name(name, true); }
