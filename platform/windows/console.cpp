// The console's state, which the layer's other files share
// (windows_layer.h): its modes, which the break handler (breaks.cpp) gives
// back, and its writes.
#include "console_rules.h"
#include "windows_layer.h"

namespace windows_layer {

// Each of these is set before its first use: the handles and the
// attributes found by start_console, the text attribute by MAIN's TEXTATTR
// before any clear.
HANDLE console_output;   // CONOUT$, also when output is redirected
WORD console_attributes_found;   // read only once the attributes have changed
bool console_attributes_changed = false;
WORD text_attribute;

HANDLE standard_input;
HANDLE standard_output;
bool input_is_console = false;
bool output_is_console = false;
DWORD input_mode_found = 0;
bool input_in_key_mode = false;

// Held while the console's input mode or colours change: by the program's
// thread, and by the break handler, which gives the console back from a
// thread of its own and keeps the lock until the process has ended, so that
// no change of the program's thread can come between the handler's giving
// back and the end.
CRITICAL_SECTION console_lock;

// Bytes of a UTF-8 sequence that the last console write could not finish,
// then the new ones: at most CONSOLE_CHUNK at a time, as write_to_console
// cuts them.
enum { CONSOLE_CHUNK = 512, UTF8_CARRY_MAX = 3 };
char console_pending[UTF8_CARRY_MAX + CONSOLE_CHUNK];
size_t console_carried = 0;
wchar_t console_wide[UTF8_CARRY_MAX + CONSOLE_CHUNK];

void hold_console() { KERNEL32(EnterCriticalSection)(&console_lock); }

void release_console() { LeaveCriticalSection(&console_lock); }

void leave_key_mode() {
    hold_console();
    if (input_in_key_mode) {
        KERNEL32(SetConsoleMode)(standard_input, input_mode_found);
        input_in_key_mode = false;
    }
    release_console();
}

void enter_key_mode() {
    // No line input, no echo, and Ctrl-C as an ordinary key.
    hold_console();
    if (input_is_console && !input_in_key_mode) {
        input_in_key_mode = KERNEL32(SetConsoleMode)(standard_input, 0) != 0;
    }
    release_console();
}

// Gives the console back as it was found: its input mode, and its colours
// once a clear has changed them.  For good: the console stays held, so that
// nothing changes it again before the process ends.
void give_console_back_for_good() {
    hold_console();
    leave_key_mode();
    if (console_attributes_changed) {
        SetConsoleTextAttribute(console_output, console_attributes_found);
    }
}

void restore_console() {
    give_console_back_for_good();
    release_console();
}

// What start-up finds: standard input and output and whether each is the
// console, the console's screen (CONOUT$, for the clear) with its colours
// to give back; then the console's breaks are taken.
void start_console() {
    standard_input = GetStdHandle(STD_INPUT_HANDLE);
    standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    output_is_console = GetConsoleMode(standard_output, &mode) != 0;
    input_is_console = GetConsoleMode(standard_input, &input_mode_found) != 0;
    InitializeCriticalSection(&console_lock);
    console_output = KERNEL32(CreateFileW)(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console_output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console_output, &info)) {
        console_attributes_found = info.wAttributes;
    } else if (console_output != INVALID_HANDLE_VALUE) {
        KERNEL32(CloseHandle)(console_output);
        console_output = INVALID_HANDLE_VALUE;
    }
    catch_console_breaks();
}

// Writes whole UTF-8 characters to the console as UTF-16, keeping the start
// of a character cut at the end of BYTES for the next write; false when the
// text could not be converted or the console took not all of it.
bool write_chunk_to_console(const char* bytes, size_t count) {
    memcpy(console_pending + console_carried, bytes, count);
    size_t pending = console_carried + count;
    size_t whole = WHOLE_UTF8_PREFIX(console_pending, pending);
    int wide = whole == 0 ? 0
                          : KERNEL32(MultiByteToWideChar)(CP_UTF8, 0, console_pending,
                                                          static_cast<int>(whole), console_wide,
                                                          UTF8_CARRY_MAX + CONSOLE_CHUNK);
    if (whole > 0 && wide == 0) {
        return false;
    }
    console_carried = pending - whole;
    memcpy(console_pending, console_pending + whole, console_carried);
    const wchar_t* p = console_wide;
    DWORD left = static_cast<DWORD>(wide);
    while (left > 0) {
        DWORD written = 0;
        if (!KERNEL32(WriteConsoleW)(standard_output, p, left, &written, nullptr) || written == 0) {
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

bool write_to_console(const char* bytes, size_t count) {
    while (count > 0) {
        size_t chunk = count < CONSOLE_CHUNK ? count : static_cast<size_t>(CONSOLE_CHUNK);
        if (!write_chunk_to_console(bytes, chunk)) {
            return false;
        }
        bytes += chunk;
        count -= chunk;
    }
    return true;
}

// Writes all of BYTES to the file or pipe HANDLE; false when a write failed
// first (a full disk, a pipe whose reader went away).
bool write_to_file(HANDLE handle, const char* bytes, size_t count) {
    while (count > 0) {
        DWORD written = 0;
        if (!KERNEL32(WriteFile)(handle, bytes, static_cast<DWORD>(count), &written, nullptr) ||
            written == 0) {
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

}  // namespace windows_layer
