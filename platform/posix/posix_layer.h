// What the files of the POSIX layer share, declared once: the terminal's
// state (terminal.cpp), the signals' taking (breaks.cpp), the tone's silence
// (tone.cpp), and the searches in progress, the kept families and the
// folder in hand (search.cpp), which the files' opens use.  Each of the
// layer's other files holds one section of os.h, named as in every layer,
// and memory.cpp the memory of layer.h.  Nothing outside platform/posix/
// includes this header.
#ifndef KORVAL_PLATFORM_POSIX_LAYER_H
#define KORVAL_PLATFORM_POSIX_LAYER_H

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#if __has_include(<linux/kd.h>)
#include <linux/kd.h>   // the tone of a Linux virtual console
#define HAVE_CONSOLE_TONE 1
#else
#define HAVE_CONSOLE_TONE 0
#endif

#include "dosname.h"
#include "searches.h"
#include "kept_families.h"
#include "layer.h"
#include "names.h"
#include "os.h"

namespace posix_layer {

// ---- the terminal (terminal.cpp) ------------------------------------------

extern int terminal_fd;
extern bool terminal_is_virtual_console;
extern bool output_is_terminal;
extern bool terminal_takes_escapes;
extern int text_attribute;
extern struct termios input_modes_found;
extern bool input_is_terminal;
extern volatile sig_atomic_t input_in_key_mode;

bool write_all(int fd, const char* bytes, size_t count);
void write_to_terminal(const char* text);
void leave_key_mode();
void restore_terminal();
void start_console();
void put_attribute_on_terminal(int attribute);

// ---- the breaks (breaks.cpp) ---------------------------------------------

void catch_signals();

// ---- the tone (tone.cpp) --------------------------------------------------

void NOSOUND_on_terminal();

// ---- the search (search.cpp) ----------------------------------------------

constexpr mode_t ANY_WRITE_PERMISSION = S_IWUSR | S_IWGRP | S_IWOTH;

// What the search keeps of a match to open the very same file later: its
// device and number, and its mode as a look at it gave it, or 0 when the
// match was taken from the listing without a look (listed_entry).
struct identity {
    dev_t device;
    ino_t inode;
    mode_t mode;
};

// What a folder's listing tells of an entry: its number and its type
// (d_ino, d_type), which the kept families keep with its name.
struct listed_entry {
    ino_t inode;
    unsigned char type;
};

// What the search keeps of itself: its template.
struct search_state {
    char search_template[DOS_TEMPLATE_SIZE];
};

// The searches in progress, and one of them.
typedef SEARCHES<identity, search_state> search_records;
typedef search_records::SEARCH record_search;

extern search_records searches;
extern int search_directory_fd;
extern bool folder_is_read_only;
extern bool folder_access_by_mode_bits;
extern int folder_fd;
extern KEPT_FAMILIES<listed_entry> families;

void end_searches();
int folder_of(const char* name);

// Calls VISIT with every name in the open directory, in one pass; false,
// with errno telling why, when the directory could not be read to its end.
template <typename VISIT>
bool for_each_name(int directory_fd, VISIT visit) {
    int listing_fd = dup(directory_fd);
    DIR* listing = listing_fd >= 0 ? fdopendir(listing_fd) : nullptr;
    if (listing == nullptr) {
        int error = errno;
        if (listing_fd >= 0) {
            close(listing_fd);
        }
        errno = error;
        return false;
    }
    rewinddir(listing);   // the folder's fd is shared, and so is its offset
    for (;;) {
        errno = 0;   // readdir tells its end from its error only so
        struct dirent* entry = readdir(listing);
        if (entry == nullptr) {
            break;
        }
        visit(*entry);
    }
    int error = errno;
    closedir(listing);
    errno = error;
    return error == 0;
}

}  // namespace posix_layer

#endif
