// The DOS layer: INT 21h for the command line, files, directory search,
// keys, output and exit; the video BIOS (INT 10h) for the screen; the PC
// timer and speaker ports for the tone; the program's own INT 23h and
// INT 1Bh handler (startup.S) for Ctrl-C and Ctrl-Break.
//
// The program runs as a .COM file: one segment, so every near pointer is an
// offset into it, and DOS's DS:DX name arguments are plain pointers.
//
// Sections: first the helpers that several sections share, machine access
// (interrupt calls, far reads, vectors, ports) and DOS services (handles,
// opens with devices refused, the search record, the end); then os.h's
// sections in os.h's order, each with its own helpers and then its
// operations: start-up (the command tail, the argument vector, dos_start),
// screen, text output, keys, tone, directory search, files (with the
// member stamp's read-only and free-space checks), breaks and exit (the
// Ctrl-C, Ctrl-Break and critical-error handlers taken and given back).
#include <string.h>

#include "cmdtail.h"
#include "layer.h"
#include "names.h"
#include "os.h"

namespace {

// ---- machine access --------------------------------------------------------

// The registers an interrupt takes and gives: 16 bits wide, as DOS and the
// BIOS use them.  None of the services called here takes or gives SI or DI.
struct REGISTERS {
    uint16_t ax, bx, cx, dx;
};

extern "C" void dos_break_handler();
extern "C" void dos_critical_error_handler();
// Set by dos_break_handler, and by dos_critical_error_handler when it
// answers Fail; the program reads them and acts on them.
extern "C" volatile uint8_t dos_break_noted;
volatile uint8_t dos_break_noted;
extern "C" volatile uint8_t dos_fail_noted;
volatile uint8_t dos_fail_noted;

uint16_t code_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// A near pointer as the 16-bit offset that DOS takes in DX.
uint16_t near(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uint32_t>(pointer)); }

// Calls interrupt VECTOR with the registers; answers false when the carry
// flag comes back set (DOS's and the BIOS's sign of an error).  DOS keeps
// every register it does not answer in; some BIOSes do not keep BP, SI or
// DI, so around a BIOS call BP is kept by hand and SI and DI are given up.
// Always inlined: the registers then go straight into the interrupt, not
// through memory.
template <int VECTOR>
[[gnu::always_inline]] inline bool call_interrupt(REGISTERS& r) {
    bool carry;
    if constexpr (VECTOR == 0x21) {
        asm volatile("int %[vector]"
                     : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                     : [vector] "i"(VECTOR)
                     : "memory");
    } else {
        asm volatile("pushl %%ebp\n\tint %[vector]\n\tpopl %%ebp"
                     : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                     : [vector] "i"(VECTOR)
                     : "esi", "edi", "memory");
    }
    return !carry;
}

[[gnu::always_inline]] inline bool dos(REGISTERS& r) { return call_interrupt<0x21>(r); }

[[gnu::always_inline]] inline void video_bios(REGISTERS& r) { call_interrupt<0x10>(r); }

// INT 15h AH=86h: waits CX:DX microseconds.
void bios_wait(uint32_t microseconds) {
    REGISTERS r = {0x8600, 0, static_cast<uint16_t>(microseconds >> 16),
                   static_cast<uint16_t>(microseconds & 0xFFFF)};
    call_interrupt<0x15>(r);
}

// INT 16h AH=01h: true, with the key in KEY, when a key waits in the BIOS's
// keyboard buffer, which keeps it there.
bool bios_next_key(uint16_t* key) {
    uint16_t ax = 0x0100;
    bool none;
    asm volatile("pushl %%ebp\n\tint $0x16\n\tpopl %%ebp"
                 : "=@ccz"(none), "+a"(ax)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "memory");
    *key = ax;
    return !none;
}

// Reads the dword at SEGMENT:OFFSET, outside the program's own segment.
uint32_t read_far_dword(uint16_t segment, uint16_t offset) {
    uint32_t value;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

uint8_t port_in(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void port_out(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

// Sets the interrupt vector at OFFSET of the vector table (segment 0) in
// one write, so no interrupt sees half of it.
void set_vector(uint16_t offset, uint32_t vector) {
    asm volatile("xorw %%ax, %%ax\n\tmovw %%ax, %%fs\n\tmovl %0, %%fs:(%k1)"
                 :
                 : "r"(vector), "r"(static_cast<uint32_t>(offset))
                 : "eax", "memory");
}

// ---- DOS services ----------------------------------------------------------

enum {
    STDIN_HANDLE = 0,
    STDOUT_HANDLE = 1,
    STDERR_HANDLE = 2,
    DEVICE_BIT = 0x80,
    CONSOLE_INPUT_BIT = 0x01,
    CONSOLE_OUTPUT_BIT = 0x02,
    OPEN_READ = 0,
    OPEN_READ_WRITE = 2,
    OPEN_READ_DENY_NONE = 0x40,   // DOS 3 and later: others keep every access
};

unsigned dos_version;   // major * 256 + minor

bool is_console(uint16_t handle, uint32_t console_bit) {
    REGISTERS r = {0x4400, handle, 0, 0};
    return dos(r) && (r.dx & DEVICE_BIT) != 0 && (r.dx & console_bit) != 0;
}

// Reads up to COUNT bytes; answers the number read, or -1 on an error.
int dos_read(uint16_t handle, void* buffer, uint16_t count) {
    REGISTERS r = {0x3F00, handle, count, near(buffer)};
    return dos(r) ? static_cast<int>(r.ax) : -1;
}

int dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    REGISTERS r = {0x4000, handle, count, near(buffer)};
    return dos(r) ? static_cast<int>(r.ax) : -1;
}

bool dos_close(uint16_t handle) {
    REGISTERS r = {0x3E00, handle, 0, 0};
    return dos(r);
}

// Opens NAME with MODE; a device (NUL, CON, ...) is no file of this
// program's, whatever its name.
int dos_open(const char* name, uint8_t mode, FILE_HANDLE* file) {
    if (IS_REFUSED_NAME(name)) {
        return OP_FAILED;
    }
    REGISTERS r = {static_cast<uint16_t>(0x3D00 | mode), 0, 0, near(name)};
    if (!dos(r)) {
        return OP_FAILED;
    }
    uint16_t handle = r.ax;
    REGISTERS information = {0x4400, handle, 0, 0};
    if (!dos(information) || (information.dx & DEVICE_BIT) != 0) {
        dos_close(handle);
        return OP_FAILED;
    }
    *file = handle;
    return OP_OK;
}

// True when DOS says NAME has the read-only attribute (or cannot say).
bool is_read_only(const char* name) {
    REGISTERS r = {0x4300, 0, 0, near(name)};
    return !dos(r) || (r.cx & FA_RDONLY) != 0;
}

void set_dta(FFBLK* ffblk) {
    REGISTERS r = {0x1A00, 0, 0, near(ffblk)};
    dos(r);
}

[[noreturn]] void dos_exit(int status) {
    REGISTERS r = {static_cast<uint16_t>(0x4C00 | (status & 0xFF)), 0, 0, 0};
    dos(r);
    for (;;) {
    }
}

// Whether standard input and output are the console, as start-up finds.
bool input_is_console;
bool output_is_console;

}  // namespace

// ---- start-up --------------------------------------------------------------

namespace {

// Set up in their own sections below.
void set_up_screen();
void take_handlers();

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

// ---- screen ----------------------------------------------------------------

namespace {

enum { SCREEN_ROWS = 25, COLOUR_TEXT_80x25 = 3 };

uint8_t screen_columns = 80;
uint8_t screen_page = 0;
uint8_t text_attribute = 7;

bool is_standard_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

// Switches a display that is not in a 40- or 80-column text mode to 80x25
// colour text, and learns its width and page.
void set_up_screen() {
    REGISTERS r = {0x0F00, 0, 0, 0};
    video_bios(r);
    if (!is_standard_text_mode(static_cast<uint8_t>(r.ax & 0x7F))) {
        REGISTERS set = {COLOUR_TEXT_80x25, 0, 0, 0};
        video_bios(set);
        r = {0x0F00, 0, 0, 0};
        video_bios(r);
    }
    screen_columns = static_cast<uint8_t>((r.ax >> 8) & 0xFF);
    screen_page = static_cast<uint8_t>((r.bx >> 8) & 0xFF);
}

}  // namespace

void TEXTATTR(int attribute) { text_attribute = static_cast<uint8_t>(attribute); }

void CLRSCR() {
    FLUSH_OUTPUT();
    REGISTERS scroll = {0x0600, static_cast<uint16_t>(text_attribute << 8), 0,
                        static_cast<uint16_t>(((SCREEN_ROWS - 1) << 8) | (screen_columns - 1))};
    video_bios(scroll);
    REGISTERS home = {0x0200, static_cast<uint16_t>(screen_page << 8), 0, 0};
    video_bios(home);
}

// ---- text output -----------------------------------------------------------

bool LAYER_OUTPUT_IS_CONSOLE() { return output_is_console; }

// DOS writes what fits on a full disk and answers the count: short is lost.
bool LAYER_WRITE_OUTPUT(const char* bytes, size_t count) {
    return dos_write(STDOUT_HANDLE, bytes, static_cast<uint16_t>(count)) ==
           static_cast<int>(count);
}

void LAYER_WRITE_ERROR(const char* bytes, size_t count) {
    dos_write(STDERR_HANDLE, bytes, static_cast<uint16_t>(count));
}

// ---- keys ------------------------------------------------------------------

// At the console Ctrl-C comes as 03h from the key read.
int GETCH() {
    FLUSH_OUTPUT();   // the prompt is out before the wait, even into a file
    if (input_is_console) {
        // Waits for a key without taking it, so that Ctrl-Break is told from
        // an extended key: the break handler has noted it, or (typed ahead,
        // before the handler was there) it waits in the BIOS's buffer as the
        // key 0000h, and is taken from there.  So is a Ctrl-C, before DOS's
        // look for a key finds it and shows ^C: the program's ending gives
        // DOS a Ctrl-C of its own, whose ^C is then the only one.
        for (;;) {
            uint16_t next = 1;
            if (bios_next_key(&next) && (next == 0 || static_cast<uint8_t>(next) == 3)) {
                REGISTERS take = {0x0000, 0, 0, 0};
                call_interrupt<0x16>(take);
                return KEY_BREAK;
            }
            if (dos_break_noted) {
                return KEY_BREAK;
            }
            REGISTERS ready = {0x0B00, 0, 0, 0};
            dos(ready);
            if (static_cast<uint8_t>(ready.ax) != 0) {
                break;
            }
        }
        REGISTERS r = {0x0700, 0, 0, 0};   // no echo, no Ctrl-C check
        dos(r);
        uint8_t key = static_cast<uint8_t>(r.ax);
        return key == 3 ? static_cast<int>(KEY_BREAK) : key;
    }
    unsigned char byte = 0;
    if (dos_read(STDIN_HANDLE, &byte, 1) != 1) {
        return KEY_END_OF_INPUT;
    }
    return byte;
}

void END_KEY_WAIT() {}   // DOS's key read changes no console mode

// ---- tone ------------------------------------------------------------------

void SOUND(unsigned hertz) {
    enum { SPEAKER_PORT = 0x61, TIMER_CONTROL = 0x43, TIMER_2 = 0x42 };
    uint32_t divisor = PIT_CLOCK_HZ / hertz;
    uint8_t speaker = port_in(SPEAKER_PORT);
    if ((speaker & 3) == 0) {
        port_out(SPEAKER_PORT, static_cast<uint8_t>(speaker | 3));
        port_out(TIMER_CONTROL, 0xB6);   // channel 2, low then high byte, square wave
    }
    port_out(TIMER_2, static_cast<uint8_t>(divisor & 0xFF));
    port_out(TIMER_2, static_cast<uint8_t>(divisor >> 8));
}

// Every AT-class BIOS, and so every machine with the 80386 the program
// needs, has the wait of INT 15h AH=86h.
void DELAY(unsigned milliseconds) { bios_wait(static_cast<uint32_t>(milliseconds) * 1000); }

void NOSOUND() { port_out(0x61, static_cast<uint8_t>(port_in(0x61) & ~3)); }

// ---- directory search ------------------------------------------------------

namespace {

// Calls the search service R (find first or find next) with FFBLK as the
// DTA.  DOS spells a name without an extension without a period; DOSBox's
// FAT driver adds one ("CUST."), which would make it look like a name with
// an empty extension.  A search that DOS ends with an error other than
// "file not found", "path not found" or "no more files" (errors 2, 3, 12h)
// has failed; so has one that met a disk error answered Fail, whatever DOS
// then answered (FreeDOS's find next says "no more files").
int dos_search(FFBLK* ffblk, REGISTERS r) {
    set_dta(ffblk);
    dos_fail_noted = 0;
    bool found = dos(r);
    if (dos_fail_noted) {
        return SEARCH_FAILED;
    }
    if (!found) {
        return (r.ax | 1) == 3 || r.ax == 0x12 ? SEARCH_NONE : SEARCH_FAILED;
    }
    size_t length = strlen(ffblk->FF_NAME);
    if (length > 0 && ffblk->FF_NAME[length - 1] == '.') {
        ffblk->FF_NAME[length - 1] = '\0';
    }
    return SEARCH_FOUND;
}

}  // namespace

int FINDFIRST(const char* pattern, FFBLK* ffblk, int attrib) {
    if (IS_REFUSED_NAME(pattern)) {
        return SEARCH_NONE;
    }
    return dos_search(ffblk, {0x4E00, 0, static_cast<uint16_t>(attrib), near(pattern)});
}

int FINDNEXT(FFBLK* ffblk) { return dos_search(ffblk, {0x4F00, 0, 0, 0}); }

// ---- files -----------------------------------------------------------------

// Some FAT drivers (DOSBox's) open a name with wildcards: it names no file.
int OPEN_FOR_READING(const char* name, FILE_HANDLE* file) {
    return NAMES_ONE_FILE(name) ? dos_open(name, OPEN_READ, file) : OP_FAILED;
}

// DOS's count of bytes read, 1 or 0, is BYTE_READ or END_OF_FILE itself.
static_assert(BYTE_READ == 1 && END_OF_FILE == 0, "a count of one byte");
int READ_BYTE(FILE_HANDLE file, unsigned char* byte) {
    int n = dos_read(static_cast<uint16_t>(file), byte, 1);
    return n < 0 ? OP_FAILED : n;
}

namespace {

// The member being stamped: the drive it is on, and whether it was empty.
uint16_t member_drive;   // 1 for A:, and so on; 0 for the current drive
bool member_was_empty;

uint16_t drive_of(const char* name) {
    return name[0] != '\0' && name[1] == ':' ? static_cast<uint16_t>((name[0] | 0x20) - 'a' + 1) : 0;
}

// True when DRIVE has a free cluster (INT 21h AH=36h): an empty member
// needs one for its byte, and DOSBox's FAT driver claims the write on a
// full disk, reading the byte back from a cluster it never allocated.
bool has_free_cluster(uint16_t drive) {
    REGISTERS r = {0x3600, 0, 0, drive};
    dos(r);
    return r.ax != 0xFFFF && r.bx != 0;
}

}  // namespace

// DOS alone does not refuse every read-only file an update (DOSBox's FAT
// driver opens one): the attribute is checked as found and as it is now.
int OPEN_FOUND_FOR_UPDATE(const char* name, const FFBLK* found, FILE_HANDLE* file) {
    if ((found->FF_ATTRIB & FA_RDONLY) != 0 || is_read_only(name)) {
        return OP_FAILED;
    }
    member_drive = drive_of(name);
    member_was_empty = found->FF_FSIZE == 0;
    return dos_open(name, OPEN_READ_WRITE, file);
}

int OPEN_FOUND_FOR_READING(const char* name, const FFBLK* /* DOS opens by name */, FILE_HANDLE* file) {
    return dos_open(name, OPEN_READ_DENY_NONE, file);
}

// DOS answers a write on a full disk with no error and a short count: the
// count is what tells that the byte was not written.
int WRITE_BYTE(FILE_HANDLE file, unsigned char byte) {
    if (member_was_empty && !has_free_cluster(member_drive)) {
        return OP_FAILED;
    }
    return dos_write(static_cast<uint16_t>(file), &byte, 1) == 1 ? OP_OK : OP_FAILED;
}

// Commits the file (DOS 3.30 and later; before that the close writes it
// out).  No read-back after it: it would read DOS's own buffer, which
// proves nothing that the write's count has not.
int COMMIT_FILE(FILE_HANDLE file) {
    if (dos_version >= 0x031E) {
        REGISTERS r = {0x6800, static_cast<uint16_t>(file), 0, 0};
        if (!dos(r)) {
            return OP_FAILED;
        }
    }
    return OP_OK;
}

int CLOSE_FILE(FILE_HANDLE file) { return dos_close(static_cast<uint16_t>(file)) ? OP_OK : OP_FAILED; }

// ---- breaks and exit -------------------------------------------------------

namespace {

enum {
    BREAK_VECTOR = 0x1B * 4,        // the BIOS's Ctrl-Break
    CTRL_C_VECTOR = 0x23 * 4,       // DOS's Ctrl-C
    CRITICAL_ERROR_VECTOR = 0x24 * 4,
    PSP_CTRL_C_VECTOR = 0x0E,       // INT 23h as the program was started with
    CTRL_C_KEY = 0x2E03,            // scan code and character of Ctrl-C
};

}  // namespace

// INT 1Bh as found: DOS puts INT 23h and INT 24h back itself when the
// program ends, but not INT 1Bh, so every end of the program's own puts it
// back, and so does the critical-error handler before it lets DOS abort.
extern "C" uint32_t dos_break_vector_found;
uint32_t dos_break_vector_found;

namespace {

// VECTOR pointing at HANDLER, in this program's segment.
uint32_t vector_of(void (*handler)()) {
    return (static_cast<uint32_t>(code_segment()) << 16) |
           near(reinterpret_cast<const void*>(handler));
}

// The program's own handlers for the run: Ctrl-C and Ctrl-Break, and DOS's
// critical errors.
void take_handlers() {
    dos_break_vector_found = read_far_dword(0, BREAK_VECTOR);
    set_vector(BREAK_VECTOR, vector_of(dos_break_handler));
    set_vector(CTRL_C_VECTOR, vector_of(dos_break_handler));
    set_vector(CRITICAL_ERROR_VECTOR, vector_of(dos_critical_error_handler));
}

// A disk buffer that DOS could not write out (a write-protected floppy)
// is written again now, while the program's critical-error handler fails
// it, and not by DOS after the program has ended, with no one to answer.
void write_out_disk_buffers() {
    REGISTERS reset = {0x0D00, 0, 0, 0};
    dos(reset);
}

}  // namespace

// DOS's own Ctrl-C ending: with the program's handlers gone, a Ctrl-C put
// in the keyboard buffer and a call that looks for one (INT 21h AH=0Bh):
// DOS shows ^C and calls the INT 23h that the program was started with,
// which ends it (and in a batch file asks whether to stop the batch).  A
// DOS that looks for none ends it here with status 130, as a POSIX shell
// reports a Ctrl-C.
void LAYER_END_BY_BREAK() {
    set_vector(CTRL_C_VECTOR, *reinterpret_cast<const uint32_t*>(PSP_CTRL_C_VECTOR));
    REGISTERS key = {0x0500, 0, CTRL_C_KEY, 0};
    call_interrupt<0x16>(key);
    REGISTERS look = {0x0B00, 0, 0, 0};
    dos(look);
    if (static_cast<uint8_t>(look.ax) != 0) {
        REGISTERS take = {0x0700, 0, 0, 0};   // the Ctrl-C that DOS left there
        dos(take);
    }
    dos_exit(130);
}

void HOLD_BREAKS() {}   // the handler only takes note of a break

bool LAYER_BREAK_HELD() { return dos_break_noted; }

void LAYER_LEAVE_CONSOLE() {
    write_out_disk_buffers();
    set_vector(BREAK_VECTOR, dos_break_vector_found);
}

void LAYER_EXIT(int status) { dos_exit(status); }
