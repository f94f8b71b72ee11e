// The POSIX layer: a DOS-like console, directory search and file access on
// a POSIX terminal and file system.
//
// The directory search shows only regular files with valid 8.3 names, in
// DOS's upper-case spelling, sorted, so a run's report does not depend on
// the file system.  Opens never follow a symbolic link, never block, and
// touch only regular files; the member stamp opens the very entry that the
// search reported.
//
// Sections: first the terminal's state and the helpers that several
// sections share (the signal handler among them); then os.h's sections in
// os.h's order, each with its own helpers and then its operations:
// start-up, screen, text output, keys, tone, directory search (with the
// match list's memory), files, breaks and exit.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#if __has_include(<linux/kd.h>)
#include <linux/kd.h>   // the tone of a Linux virtual console
#define HAVE_CONSOLE_TONE 1
#else
#define HAVE_CONSOLE_TONE 0
#endif

#include "dosname.h"
#include "found_files.h"
#include "layer.h"
#include "names.h"
#include "os.h"

// ---- the terminal ----------------------------------------------------------

namespace {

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

void NOSOUND_on_terminal();

// Gives the terminal back as it was found: its modes, silence, its colours.
void restore_terminal() {
    leave_key_mode();
    NOSOUND_on_terminal();
    if (terminal_colours_changed) {
        write_to_terminal("\x1b[0m");
    }
}

// Whether the signals that end the program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) are held from HOLD_BREAKS on, and the first one that came since
// (0 for none): the walk ends after the member in hand, with every line
// written out, and then by that very signal.
volatile sig_atomic_t holding_breaks = 0;
volatile sig_atomic_t break_held = 0;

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
    // A reader that goes away must not kill the run half way through a walk.
    signal(SIGPIPE, SIG_IGN);
    static const int fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
    for (int s : fatal_signals) {
        signal(s, on_fatal_signal);
    }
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

}  // namespace

// ---- start-up --------------------------------------------------------------

int main(int argc, char** argv) {
    start_console();
    MAIN(argc, argv);
}

// ---- screen ----------------------------------------------------------------

void TEXTATTR(int attribute) { text_attribute = attribute; }

void CLRSCR() {
    FLUSH_OUTPUT();
    if (terminal_fd < 0 || !terminal_takes_escapes) {
        return;
    }
    put_attribute_on_terminal(text_attribute);
    write_to_terminal("\x1b[H\x1b[2J");
}

// ---- text output -----------------------------------------------------------

bool LAYER_OUTPUT_IS_CONSOLE() { return output_is_terminal; }

bool LAYER_WRITE_OUTPUT(const char* bytes, size_t count) {
    return write_all(STDOUT_FILENO, bytes, count);
}

void LAYER_WRITE_ERROR(const char* bytes, size_t count) { write_all(STDERR_FILENO, bytes, count); }

// ---- keys ------------------------------------------------------------------

namespace {

enum { ESCAPE = 0x1B, KEY_SEQUENCE_WAIT_MS = 50 };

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

// ---- tone ------------------------------------------------------------------

namespace {

// Silence, also from the signal handler (an ioctl is async-signal-safe).
void NOSOUND_on_terminal() {
#if HAVE_CONSOLE_TONE
    if (terminal_is_virtual_console) {
        ioctl(terminal_fd, KIOCSOUND, 0);
    }
#endif
}

}  // namespace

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

// ---- directory search ------------------------------------------------------

namespace {

const mode_t ANY_WRITE_PERMISSION = S_IWUSR | S_IWGRP | S_IWOTH;

// What the search keeps of a match to open the very same file later.
struct identity {
    dev_t device;
    ino_t inode;
    mode_t mode;
};

// The one search in progress, made in the run's folder, so the member
// stamp opens the very entry that the search reported.  A search for one
// name that exists in that very spelling answers it without reading the
// folder; the folder is read (for other spellings of the name) only if
// FINDNEXT is asked for more.
FOUND_FILES<identity> search;
int search_directory_fd = -1;
char search_template[DOS_TEMPLATE_SIZE];
bool listing_pending = false;

void end_search() {
    listing_pending = false;
    search.start();
}

const char* last_component_of(const char* name) {
    return LAST_COMPONENT_OF(name, TARGET_PREFIX_SEPARATORS);
}

// The family of the last table looked for by reading the folder: the host
// names of the folder's entries whose valid 8.3 name has that table's name
// (any extension, any kind of entry).  The table's open and the members'
// search, which has the same table name, take their entries from it, so a
// pattern typed in another spelling than the disk's reads the folder once,
// as one in the disk's spelling does.  Each entry is looked at anew when it
// is used; only the names are kept, in a buffer of their own (no memory
// from the system): a family too big for it is not kept, and the searches
// after it read the folder themselves.
char family_names[8192];   // each name with its terminating zero
size_t family_used = 0;
bool family_kept = false;
char family_template[DOS_TEMPLATE_SIZE];

void forget_family() {
    family_kept = false;
    family_used = 0;
}

// The template of every name of PATTERN_TEMPLATE's table: any extension.
void make_family_template(const char pattern_template[DOS_TEMPLATE_SIZE],
                          char family[DOS_TEMPLATE_SIZE]) {
    memcpy(family, pattern_template, DOS_NAME_FIELD);
    memset(family + DOS_NAME_FIELD, '?', DOS_EXTENSION_FIELD);
}

// True when the kept family holds every entry that PATTERN_TEMPLATE can
// match: its table name is the family's and holds no wildcard.
bool family_answers(const char pattern_template[DOS_TEMPLATE_SIZE]) {
    return family_kept && memchr(pattern_template, '?', DOS_NAME_FIELD) == nullptr &&
           memcmp(pattern_template, family_template, DOS_NAME_FIELD) == 0;
}

// Keeps HOST_NAME in the family; false when the family's buffer is full.
bool keep_in_family(const char* host_name) {
    size_t length = strlen(host_name) + 1;
    if (family_used + length > sizeof family_names) {
        return false;
    }
    memcpy(family_names + family_used, host_name, length);
    family_used += length;
    return true;
}

// Calls VISIT with each name of the kept family.
template <typename VISIT>
void for_each_family_name(VISIT visit) {
    for (size_t at = 0; at < family_used; at += strlen(family_names + at) + 1) {
        visit(family_names + at);
    }
}

// The run's folder, opened once by the name it was first given: the table's
// search, its read, the members' search and every member are opened
// relative to it, so a folder renamed or swapped for a link during the run
// redirects nothing.
int folder_fd = -1;
char folder_name[PATH_MAX];

// The open folder of NAME (what comes before its last component, or the
// current directory); -1 with errno set when it cannot be opened.
int folder_of(const char* name) {
    const char* last = last_component_of(name);
    size_t length = static_cast<size_t>(last - name);
    if (length >= sizeof folder_name) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (folder_fd >= 0 && strlen(folder_name) == length && memcmp(folder_name, name, length) == 0) {
        return folder_fd;
    }
    char directory[PATH_MAX];
    memcpy(directory, name, length);
    directory[length] = '\0';
    int fd = open(length == 0 ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (folder_fd >= 0) {
        close(folder_fd);
    }
    forget_family();
    folder_fd = fd;
    strcpy(folder_name, directory);
    return fd;
}

// Calls VISIT with every name in the open directory, in one pass; false
// when the directory could not be read to its end.
template <typename VISIT>
bool for_each_name(int directory_fd, VISIT visit) {
    int listing_fd = dup(directory_fd);
    DIR* listing = listing_fd >= 0 ? fdopendir(listing_fd) : nullptr;
    if (listing == nullptr) {
        if (listing_fd >= 0) {
            close(listing_fd);
        }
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
    bool read_to_end = errno == 0;
    closedir(listing);
    return read_to_end;
}

uint16_t dos_time_of(const struct tm& t) {
    return static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

uint16_t dos_date_of(const struct tm& t) {
    if (t.tm_year < 80) {
        return 0;   // before DOS's epoch of 1980
    }
    return static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

FOUND_FILES<identity>::FILE_FOUND found_file(const char* dos_name, const char* host_name,
                                             const struct stat& status) {
    FOUND_FILES<identity>::FILE_FOUND file = {};
    strcpy(file.dos_name, dos_name);
    strcpy(file.host_name, host_name);   // a valid 8.3 name, as DOS_NAME is
    bool read_only = (status.st_mode & ANY_WRITE_PERMISSION) == 0;
    file.attrib = static_cast<unsigned char>(FA_ARCH | (read_only ? FA_RDONLY : 0));
    struct tm modified;
    if (localtime_r(&status.st_mtime, &modified) != nullptr) {
        file.time = dos_time_of(modified);
        file.date = dos_date_of(modified);
    }
    file.size = static_cast<int32_t>(status.st_size < INT32_MAX ? status.st_size : INT32_MAX);
    file.host = {status.st_dev, status.st_ino, status.st_mode};
    return file;
}

enum ADDED { NOT_ADDED, ADDED_TO_LIST, NO_MEMORY_LEFT, NOT_READ };

// Adds the entry HOST_NAME of the search's folder when it is a regular
// file whose valid 8.3 name matches the template.
ADDED add_if_found(const char* host_name) {
    char dos_name[DOS_NAME_SIZE];
    struct stat status;
    if (!TO_DOS_NAME(host_name, dos_name) || !MATCHES_TEMPLATE(search_template, dos_name)) {
        return NOT_ADDED;
    }
    if (fstatat(search_directory_fd, host_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? NOT_ADDED : NOT_READ;   // gone since it was listed, or unreadable
    }
    if (!S_ISREG(status.st_mode)) {
        return NOT_ADDED;   // directories, links, FIFOs, sockets and devices are not found
    }
    return search.add(found_file(dos_name, host_name, status)) ? ADDED_TO_LIST : NO_MEMORY_LEFT;
}

// Adds every match but SKIP (the entry already found by its name, or
// null): from the kept family when it holds them all, else from one read
// of the search's folder, which keeps the family of a table name without
// wildcards for the searches after it.  SEARCH_FOUND when it went well (the
// matches, if any, are in the list), or the search's error.
int list_matches(const char* skip) {
    ADDED trouble = NOT_ADDED;
    auto add = [&](const char* host_name) {
        if (trouble == NOT_ADDED && (skip == nullptr || strcmp(skip, host_name) != 0)) {
            ADDED added = add_if_found(host_name);
            trouble = added == ADDED_TO_LIST ? NOT_ADDED : added;
        }
    };
    if (family_answers(search_template)) {
        for_each_family_name(add);
        return trouble == NO_MEMORY_LEFT ? SEARCH_OUT_OF_MEMORY
                                         : trouble == NOT_ADDED ? SEARCH_FOUND : SEARCH_FAILED;
    }
    char family[DOS_TEMPLATE_SIZE];
    make_family_template(search_template, family);
    bool keeping = memchr(search_template, '?', DOS_NAME_FIELD) == nullptr;
    forget_family();
    bool read_to_end = for_each_name(search_directory_fd, [&](const struct dirent& entry) {
        char dos_name[DOS_NAME_SIZE];
        if (keeping && TO_DOS_NAME(entry.d_name, dos_name) && MATCHES_TEMPLATE(family, dos_name)) {
            keeping = keep_in_family(entry.d_name);
        }
        add(entry.d_name);
    });
    if (keeping && read_to_end) {
        family_kept = true;
        memcpy(family_template, family, DOS_TEMPLATE_SIZE);
    }
    if (trouble == NO_MEMORY_LEFT) {
        return SEARCH_OUT_OF_MEMORY;
    }
    return read_to_end && trouble == NOT_ADDED ? SEARCH_FOUND : SEARCH_FAILED;
}

}  // namespace

int FINDFIRST(const char* pattern, FFBLK* ffblk, int /* attrib: normal files only */) {
    end_search();
    const char* last = last_component_of(pattern);
    if (!MAKE_SEARCH_TEMPLATE(last, search_template)) {
        return SEARCH_NONE;
    }
    search_directory_fd = folder_of(pattern);
    if (search_directory_fd < 0) {
        // A folder that is not there has no names, as on DOS; one that is
        // there and cannot be read is a failed search.
        return errno == ENOENT || errno == ENOTDIR ? SEARCH_NONE : SEARCH_FAILED;
    }
    if (NAMES_ONE_FILE(pattern)) {
        ADDED exact = add_if_found(last);
        if (exact == NO_MEMORY_LEFT) {
            return SEARCH_OUT_OF_MEMORY;
        }
        if (exact == NOT_READ) {
            return SEARCH_FAILED;
        }
        if (exact == ADDED_TO_LIST) {
            listing_pending = true;   // other spellings only if more is asked for
            return search.first(ffblk);
        }
    }
    int listed = list_matches(nullptr);
    return listed != SEARCH_FOUND ? listed : search.first(ffblk);
}

int FINDNEXT(FFBLK* ffblk) {
    const auto* found_by_name = listing_pending ? search.described_by(ffblk) : nullptr;
    if (found_by_name != nullptr) {
        listing_pending = false;
        int listed = list_matches(found_by_name->host_name);
        if (listed != SEARCH_FOUND) {
            return listed;
        }
        search.sort_after_first();
    }
    return search.next(ffblk);
}

// The match list's memory.
void* LAYER_RESIZE_MEMORY(void* block, size_t bytes) { return realloc(block, bytes); }

// ---- files -----------------------------------------------------------------

namespace {

const int OPEN_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// What READ_BYTE has read ahead of the one open file: the table's first 47
// bytes come in one read.
unsigned char read_ahead[512];
size_t read_ahead_used = 0;
size_t read_ahead_length = 0;

void forget_read_ahead() {
    read_ahead_used = 0;
    read_ahead_length = 0;
}

// The entry of the directory that is NAME without regard to letter case:
// the exact spelling when there is one, else the only case-insensitive
// match; false when there is none, or several and none exact, or the
// directory could not be read to its end.
bool entry_named(int directory_fd, const char* name, char chosen[NAME_MAX + 1]) {
    int matches = 0;
    auto visit = [&](const char* host_name) {
        if (SAME_DOS_SPELLING(host_name, name) && strlen(host_name) <= NAME_MAX) {
            ++matches;
            strcpy(chosen, host_name);
        }
    };
    // The table's search has read the folder just before, when the name was
    // not there in this spelling: its family holds every other spelling.
    char name_template[DOS_TEMPLATE_SIZE];
    if (directory_fd == folder_fd && MAKE_SEARCH_TEMPLATE(name, name_template) &&
        family_answers(name_template)) {
        for_each_family_name(visit);
        return matches == 1;
    }
    bool read_to_end = for_each_name(directory_fd,
                                     [&](const struct dirent& entry) { visit(entry.d_name); });
    return read_to_end && matches == 1;
}

// The table, as OPEN_FOR_READING opened it: no member may be the same file.
identity table_file = {};

bool is_unchanged_regular_file(int fd, const identity& found) {
    struct stat now;
    return fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == found.device &&
           now.st_ino == found.inode;
}

// True for a lock refused because the file system keeps no locks (NFS
// without its lock service, some FUSE and SMB mounts): there no other
// program can hold one either.
bool keeps_no_locks(int error) { return error == ENOLCK || error == EOPNOTSUPP; }

// Locks held by another process, of either kind, mean the file is in use.
bool lock_for_update(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && !keeps_no_locks(errno)) {
        return false;
    }
    struct flock whole_file = {};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &whole_file) == 0 || keeps_no_locks(errno);
}

// Opens the entry that the search reported in FOUND, with FLAGS, when it is
// still the regular file that was found.
int open_found(const FFBLK* found, int flags) {
    const auto* entry = search.described_by(found);
    if (entry == nullptr) {
        return -1;
    }
    int fd = openat(search_directory_fd, entry->host_name, flags | OPEN_FLAGS);
    if (fd >= 0 && !is_unchanged_regular_file(fd, entry->host)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int OPEN_FOR_READING(const char* name, FILE_HANDLE* file) {
    if (!NAMES_ONE_FILE(name)) {
        return OP_FAILED;
    }
    const char* last = last_component_of(name);
    int directory_fd = folder_of(name);
    if (directory_fd < 0) {
        return OP_FAILED;
    }
    int flags = O_RDONLY | OPEN_FLAGS;
    int fd = openat(directory_fd, last, flags);
    char entry[NAME_MAX + 1];
    if (fd < 0 && errno == ENOENT && entry_named(directory_fd, last, entry)) {
        fd = openat(directory_fd, entry, flags);
    }
    struct stat status;
    if (fd < 0) {
        return OP_FAILED;
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return OP_FAILED;
    }
    table_file = {status.st_dev, status.st_ino, status.st_mode};
    forget_read_ahead();
    *file = fd;
    return OP_OK;
}

int READ_BYTE(FILE_HANDLE file, unsigned char* byte) {
    while (read_ahead_used == read_ahead_length) {
        ssize_t n = read(static_cast<int>(file), read_ahead, sizeof read_ahead);
        if (n == 0) {
            return END_OF_FILE;
        }
        if (n < 0 && errno != EINTR) {
            return OP_FAILED;
        }
        if (n > 0) {
            read_ahead_used = 0;
            read_ahead_length = static_cast<size_t>(n);
        }
    }
    *byte = read_ahead[read_ahead_used++];
    return BYTE_READ;
}

int OPEN_FOUND_FOR_UPDATE(const char* /* name: the search's entry is used */, const FFBLK* found,
                          FILE_HANDLE* file) {
    const auto* entry = search.described_by(found);
    if (entry == nullptr || (entry->host.mode & ANY_WRITE_PERMISSION) == 0) {
        return OP_FAILED;   // read-only stays read-only, also for root
    }
    int fd = open_found(found, O_RDWR);
    if (fd < 0) {
        return OP_FAILED;
    }
    // A file with a second name (the table's, or one outside the family,
    // such as a backup made by hard links) is not stamped: the byte would
    // change that other file too.
    struct stat status;
    if (fstat(fd, &status) != 0 || (status.st_mode & ANY_WRITE_PERMISSION) == 0 ||
        status.st_nlink != 1 ||
        (status.st_dev == table_file.device && status.st_ino == table_file.inode) ||
        !lock_for_update(fd)) {
        close(fd);
        return OP_FAILED;
    }
    *file = fd;
    return OP_OK;
}

int OPEN_FOUND_FOR_READING(const char* /* name: the search's entry is used */, const FFBLK* found,
                           FILE_HANDLE* file) {
    int fd = open_found(found, O_RDONLY);
    if (fd < 0) {
        return OP_FAILED;
    }
    forget_read_ahead();
    *file = fd;
    return OP_OK;
}

int WRITE_BYTE(FILE_HANDLE file, unsigned char byte) {
    for (;;) {
        ssize_t n = write(static_cast<int>(file), &byte, 1);
        if (n == 1) {
            return OP_OK;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return OP_FAILED;
    }
}

int COMMIT_FILE(FILE_HANDLE file) {
    int result;
    do {
        result = fdatasync(static_cast<int>(file));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? OP_OK : OP_FAILED;
}

int CLOSE_FILE(FILE_HANDLE file) {
    forget_read_ahead();
    return close(static_cast<int>(file)) == 0 ? OP_OK : OP_FAILED;
}

// ---- breaks and exit -------------------------------------------------------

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
    end_search();
}

void LAYER_EXIT(int status) { exit(status); }
