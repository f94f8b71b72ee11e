// The Windows layer: the Windows console and file system, with DOS's rules.
//
// Names are UTF-8 inside the program and UTF-16 at every Windows call.  The
// directory search lists the named folder once (or looks up one name) and
// applies the same 8.3 filter and DOS template matching as the POSIX
// layer; it finds no directories, hidden or system files, or reparse
// points (links), and reports its matches sorted.  The member stamp opens
// the very entry the search reported, with no sharing, and never a
// read-only file.
//
// The program has no C or C++ runtime: its entry point is korval_start,
// it calls kernel32 alone, and only functions that Windows XP has; its
// buffers are static or come from the process heap.
//
// Sections: first the helpers that several sections share, names (UTF-8
// and UTF-16, long names) and the console (its modes, its break handler,
// its writes); then os.h's sections in os.h's order, each with its own
// helpers and then its operations: start-up (the command line,
// korval_start), screen, text output, keys, tone, directory search (with
// the match list's memory), files, breaks and exit.
#include <windows.h>

#include <string.h>

#include "cmdtail.h"
#include "console_rules.h"
#include "dosname.h"
#include "found_files.h"
#include "kernel32_calls.h"
#include "layer.h"
#include "names.h"
#include "os.h"

// ---- names -----------------------------------------------------------------

namespace {

// A UTF-16 name as long as Windows's extended paths allow, with room for
// the "\\?\" in front.
enum { WIDE_NAME_SIZE = 32768 + 8 };
wchar_t wide_name[WIDE_NAME_SIZE];
wchar_t full_name[WIDE_NAME_SIZE];

// NAME as Windows takes it: UTF-16, and beyond MAX_PATH the extended form
// of its full path; null when it could not be converted, which each
// caller takes for a failure (never for a name that is not there).  The
// answer lives until the next call.
const wchar_t* windows_name_of(const char* name) {
    int wide_length =
        KERNEL32(MultiByteToWideChar)(CP_UTF8, 0, name, -1, wide_name, WIDE_NAME_SIZE - 1);
    if (wide_length <= 0) {
        return nullptr;
    }
    wide_length -= 1;   // without the zero it converted
    wide_name[wide_length] = L'\0';
    if (wide_length < MAX_PATH - 12) {
        return wide_name;
    }
    static const wchar_t extended[] = L"\\\\?\\";
    DWORD full = KERNEL32(GetFullPathNameW)(wide_name, WIDE_NAME_SIZE - 4, full_name + 4, nullptr);
    if (full == 0 || full >= WIDE_NAME_SIZE - 4) {
        return wide_name;   // Windows refuses it as it stands
    }
    if (memcmp(full_name + 4, extended, 4 * sizeof(wchar_t)) == 0) {
        return full_name + 4;
    }
    memcpy(full_name, extended, 4 * sizeof(wchar_t));
    return full_name;
}

// WIDE in UTF-8 in TEXT of SIZE bytes; false when it does not fit.
bool utf8_of(const wchar_t* wide, char* text, int size) {
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, size, nullptr, nullptr) > 0;
}

const char* last_component_of(const char* name) {
    return LAST_COMPONENT_OF(name, TARGET_PREFIX_SEPARATORS);
}

}  // namespace

// ---- the console -----------------------------------------------------------

namespace {

// No variable of the layer starts with a value other than zero, so that the
// program has no data section: each is set before its first use, the
// handles and the attributes found by start_console, the text attribute by
// MAIN's TEXTATTR before any clear.
HANDLE console_output;   // CONOUT$, also when output is redirected
WORD console_attributes_found;   // read only once the attributes have changed
bool console_attributes_changed = false;
WORD text_attribute;

HANDLE standard_input;
HANDLE standard_output;
bool input_is_console = false;
bool output_is_console = false;
DWORD input_mode_found = 0;
volatile LONG input_in_key_mode = 0;

// Bytes of a UTF-8 sequence that the last console write could not finish,
// then the new ones: at most one block of the text output at a time.
enum { CONSOLE_CHUNK = 512, UTF8_CARRY_MAX = 3 };
char console_pending[UTF8_CARRY_MAX + CONSOLE_CHUNK];
size_t console_carried = 0;
wchar_t console_wide[UTF8_CARRY_MAX + CONSOLE_CHUNK];

void leave_key_mode() {
    if (InterlockedExchange(&input_in_key_mode, 0) != 0) {
        KERNEL32(SetConsoleMode)(standard_input, input_mode_found);
    }
}

void enter_key_mode() {
    // No line input, no echo, and Ctrl-C as an ordinary key.
    if (input_is_console && input_in_key_mode == 0 &&
        KERNEL32(SetConsoleMode)(standard_input, 0)) {
        input_in_key_mode = 1;
    }
}

void restore_console() {
    leave_key_mode();
    if (console_attributes_changed) {
        SetConsoleTextAttribute(console_output, console_attributes_found);
    }
}

// Whether Ctrl-C and Ctrl-Break are held from HOLD_BREAKS on, and whether
// one came since.  The handler runs on a thread of its own.
volatile LONG holding_breaks = 0;
volatile LONG break_held = 0;

// The events that end the program however the handler answers: Windows
// ends the process as soon as the handler returns (or after its own wait,
// 5 seconds for a closed console).
bool is_closing_event(DWORD event) {
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// Ends the program as Windows's own handler of Ctrl-C does (Wine's ends it
// with status 0), after giving the console back.  While breaks are held,
// the walk ends after the member in hand: for a Ctrl-C the handler returns
// at once; for a console closed, a logoff or a shutdown it does not return
// (that would end the process there and then), but gives the walk at most
// CLOSING_WAIT_MS to stop and write out its lines, which ends the process
// from the walk's own thread, and ends it itself only after that.
BOOL WINAPI on_console_break(DWORD event) {
    enum { CLOSING_WAIT_MS = 4000 };
    if (holding_breaks != 0) {
        InterlockedExchange(&break_held, 1);
        if (!is_closing_event(event)) {
            return TRUE;
        }
        Sleep(CLOSING_WAIT_MS);
    }
    restore_console();
    KERNEL32(ExitProcess)(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

void start_console() {
    standard_input = GetStdHandle(STD_INPUT_HANDLE);
    standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    output_is_console = GetConsoleMode(standard_output, &mode) != 0;
    input_is_console = GetConsoleMode(standard_input, &input_mode_found) != 0;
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
    KERNEL32(SetConsoleCtrlHandler)(on_console_break, TRUE);
}

// Writes whole UTF-8 characters to the console as UTF-16, keeping the start
// of a character cut at the end of BYTES for the next write; false when the
// console took not all of them.
bool write_chunk_to_console(const char* bytes, size_t count) {
    memcpy(console_pending + console_carried, bytes, count);
    size_t pending = console_carried + count;
    size_t whole = WHOLE_UTF8_PREFIX(console_pending, pending);
    int wide = whole == 0 ? 0
                          : KERNEL32(MultiByteToWideChar)(CP_UTF8, 0, console_pending,
                                                          static_cast<int>(whole), console_wide,
                                                          UTF8_CARRY_MAX + CONSOLE_CHUNK);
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

}  // namespace

// ---- start-up --------------------------------------------------------------

namespace {

// Memory from the process heap that the run keeps to its end; when there is
// none the program says so on standard error and ends at once, with status
// 1 and nothing touched.
void* memory_for_the_run(size_t bytes) {
    static const char no_memory[] = "KORVAL: not enough memory to start\r\n";
    void* block = KERNEL32(HeapAlloc)(GetProcessHeap(), 0, bytes);
    if (block == nullptr) {
        LAYER_WRITE_ERROR(no_memory, sizeof no_memory - 1);
        KERNEL32(ExitProcess)(1);
    }
    return block;
}

}  // namespace

// The program's entry point: the words of the command line, in UTF-8,
// split by DOS's rules, then MAIN.
extern "C" __attribute__((force_align_arg_pointer)) void korval_start() {
    start_console();
    const wchar_t* command_line = GetCommandLineW();
    int length = WideCharToMultiByte(CP_UTF8, 0, command_line, -1, nullptr, 0, nullptr, nullptr);
    char* text = static_cast<char*>(memory_for_the_run(static_cast<size_t>(length > 0 ? length : 1)));
    text[0] = '\0';
    utf8_of(command_line, text, length);
    const char* tail = COMMAND_TAIL_OF(text);
    size_t tail_length = strlen(tail);
    char* storage = static_cast<char*>(memory_for_the_run(tail_length + 1));
    int most_words = static_cast<int>(tail_length / 2 + 1);
    char** argv = static_cast<char**>(
        memory_for_the_run((static_cast<size_t>(most_words) + 2) * sizeof(char*)));
    argv[0] = text;   // the whole command line: no part of the run reads it
    int words = SPLIT_COMMAND_TAIL(tail, tail_length, storage, argv + 1, most_words);
    argv[words + 1] = nullptr;
    MAIN(words + 1, argv);
}

// ---- screen ----------------------------------------------------------------

void TEXTATTR(int attribute) { text_attribute = static_cast<WORD>(attribute); }

void CLRSCR() {
    FLUSH_OUTPUT();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console_output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console_output, &info)) {
        return;
    }
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    COORD origin = {0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterW(console_output, L' ', cells, origin, &done);
    FillConsoleOutputAttribute(console_output, text_attribute, cells, origin, &done);
    SetConsoleTextAttribute(console_output, text_attribute);
    console_attributes_changed = true;
    SetConsoleCursorPosition(console_output, origin);
}

// ---- text output -----------------------------------------------------------

bool LAYER_OUTPUT_IS_CONSOLE() { return output_is_console; }

bool LAYER_WRITE_OUTPUT(const char* bytes, size_t count) {
    return output_is_console ? write_to_console(bytes, count)
                             : write_to_file(standard_output, bytes, count);
}

// The one line written there is ASCII, which WriteFile gives a console too.
void LAYER_WRITE_ERROR(const char* bytes, size_t count) {
    write_to_file(GetStdHandle(STD_ERROR_HANDLE), bytes, count);
}

// ---- keys ------------------------------------------------------------------

int GETCH() {
    FLUSH_OUTPUT();   // the prompt is out before the wait, even into a pipe
    if (!input_is_console) {
        unsigned char byte = 0;
        DWORD read = 0;
        if (!KERNEL32(ReadFile)(standard_input, &byte, 1, &read, nullptr) || read != 1) {
            return KEY_END_OF_INPUT;
        }
        return byte;
    }
    enter_key_mode();
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!KERNEL32(ReadConsoleInputW)(standard_input, &record, 1, &read) || read != 1) {
            return KEY_END_OF_INPUT;
        }
        if (record.EventType != KEY_EVENT) {
            continue;
        }
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        int code = KEY_CODE_OF(key.bKeyDown != 0, key.wVirtualKeyCode, key.uChar.UnicodeChar);
        if (code == CONSOLE_BREAK_KEY) {
            return KEY_BREAK;   // key mode turns off the console's own Ctrl-C
        }
        if (code != NOT_A_KEY) {
            return code;
        }
    }
}

void END_KEY_WAIT() { leave_key_mode(); }

// ---- tone ------------------------------------------------------------------

namespace {

unsigned tone_hertz = 0;

}  // namespace

void SOUND(unsigned hertz) { tone_hertz = hertz; }

void DELAY(unsigned milliseconds) {
    // Beep sounds and waits at once; where it cannot, or returns early, the
    // rest of the time is waited here.  GetTickCount wraps after 49 days;
    // the difference of two readings does not.
    DWORD start = GetTickCount();
    if (tone_hertz != 0) {
        Beep(tone_hertz, milliseconds);
    }
    DWORD elapsed = GetTickCount() - start;
    if (elapsed < milliseconds) {
        Sleep(milliseconds - elapsed);
    }
}

void NOSOUND() { tone_hertz = 0; }

// ---- directory search ------------------------------------------------------

namespace {

// What the search never finds, as DOS's search for normal files does not.
const DWORD NEVER_FOUND = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT |
                          FILE_ATTRIBUTE_DEVICE;

// What the search keeps of each match, to tell later that a file opened by
// its name is still the one the listing found: Windows XP's listing gives
// no file index, so its size and last write time stand in for it.
struct find_details {
    DWORD attributes;
    DWORD size_high;
    DWORD size_low;
    FILETIME written;
};

// The one search in progress, and the folder it was made in (with its
// backslash or colon).
FOUND_FILES<find_details> search;
char search_folder[TARGET_PATH_MAX + 1];

// The search's folder followed by NAME, in a buffer that lives until the
// next call.
const char* in_search_folder(const char* name) {
    static char joined[TARGET_MEMBER_NAME_MAX + 1];
    strcpy(joined, search_folder);   // the split has checked that the two fit
    strcat(joined, name);
    return joined;
}

// The errors of a look-up that mean only that the name or its folder is
// not there, as DOS's search answers "no more files" for them.
bool is_no_such_name(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_NO_MORE_FILES || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_PATHNAME || error == ERROR_DIRECTORY ||
           error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH ||
           error == ERROR_BAD_NET_NAME;
}

FOUND_FILES<find_details>::FILE_FOUND found_file(const char* dos_name, const char* host_name,
                                                 const WIN32_FIND_DATAW& entry) {
    FOUND_FILES<find_details>::FILE_FOUND file = {};
    strcpy(file.dos_name, dos_name);
    strcpy(file.host_name, host_name);   // a valid 8.3 name, as DOS_NAME is
    FILETIME local;
    WORD dos_date = 0;
    WORD dos_time = 0;
    if (FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local) &&
        FileTimeToDosDateTime(&local, &dos_date, &dos_time)) {
        file.date = dos_date;
        file.time = dos_time;
    }
    bool huge = entry.nFileSizeHigh != 0 || entry.nFileSizeLow > INT32_MAX;
    file.size = huge ? INT32_MAX : static_cast<int32_t>(entry.nFileSizeLow);
    file.attrib = static_cast<unsigned char>(
        ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? FA_RDONLY : 0) |
        ((entry.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) ? FA_ARCH : 0));
    file.host = {entry.dwFileAttributes, entry.nFileSizeHigh, entry.nFileSizeLow,
                 entry.ftLastWriteTime};
    return file;
}

// Adds to the search the entries of its folder that WANTED names (a name
// or "*") and that are normal files whose valid 8.3 names match the
// template: SEARCH_FOUND when it went well (the matches, if any, are in the
// list), or the search's error.  A folder or name that is not there
// adds nothing; a listing that fails is a failed search.
int list_matches(const char* wanted, const char* search_template) {
    WIN32_FIND_DATAW entry;
    const wchar_t* listed = windows_name_of(in_search_folder(wanted));
    if (listed == nullptr) {
        return SEARCH_FAILED;
    }
    HANDLE listing = KERNEL32(FindFirstFileW)(listed, &entry);
    if (listing == INVALID_HANDLE_VALUE) {
        return is_no_such_name(GetLastError()) ? SEARCH_FOUND : SEARCH_FAILED;
    }
    bool fits = true;
    do {
        char host_name[MAX_PATH * 3];
        char dos_name[DOS_NAME_SIZE];
        if ((entry.dwFileAttributes & NEVER_FOUND) != 0 ||
            !utf8_of(entry.cFileName, host_name, sizeof host_name) ||
            !TO_DOS_NAME(host_name, dos_name) || !MATCHES_TEMPLATE(search_template, dos_name)) {
            continue;
        }
        fits = search.add(found_file(dos_name, host_name, entry));
    } while (fits && KERNEL32(FindNextFileW)(listing, &entry));
    DWORD error = fits ? GetLastError() : ERROR_NO_MORE_FILES;
    KERNEL32(FindClose)(listing);
    if (!fits) {
        return SEARCH_OUT_OF_MEMORY;
    }
    return error == ERROR_NO_MORE_FILES ? SEARCH_FOUND : SEARCH_FAILED;
}

}  // namespace

int FINDFIRST(const char* pattern, FFBLK* ffblk, int /* attrib: normal files only */) {
    search.start();
    char search_template[DOS_TEMPLATE_SIZE];
    const char* last = last_component_of(pattern);
    if (IS_REFUSED_NAME(pattern) || !MAKE_SEARCH_TEMPLATE(last, search_template)) {
        return SEARCH_NONE;
    }
    size_t folder_length = static_cast<size_t>(last - pattern);
    memcpy(search_folder, pattern, folder_length);
    search_folder[folder_length] = '\0';
    // A name without wildcards is looked up by itself, not by reading the
    // folder: Windows matches names without regard to case, so it finds
    // the one file of that name.  Where that finds nothing that DOS's rule
    // takes (CUST.FORM, which DOS reads as CUST.FOR), the folder is read.
    if (NAMES_ONE_FILE(pattern)) {
        int listed = list_matches(last, search_template);
        if (listed != SEARCH_FOUND) {
            return listed;
        }
        if (search.first(ffblk) == SEARCH_FOUND) {
            return SEARCH_FOUND;
        }
    }
    int listed = list_matches("*", search_template);
    return listed != SEARCH_FOUND ? listed : search.first(ffblk);
}

int FINDNEXT(FFBLK* ffblk) { return search.next(ffblk); }

// The match list's memory.
void* LAYER_RESIZE_MEMORY(void* block, size_t bytes) {
    HANDLE heap = GetProcessHeap();
    return block == nullptr ? KERNEL32(HeapAlloc)(heap, 0, bytes)
                            : KERNEL32(HeapReAlloc)(heap, 0, block, bytes);
}

// ---- files -----------------------------------------------------------------

namespace {

// The table, as OPEN_FOR_READING opened it: its volume and file index,
// which no member may share.
DWORD table_volume = 0;
DWORD table_index_high = 0;
DWORD table_index_low = 0;

// True when what was opened is an ordinary file on a disk; INFORMATION then
// describes it.
bool is_ordinary_file(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    return GetFileType(file) == FILE_TYPE_DISK &&
           KERNEL32(GetFileInformationByHandle)(file, information) &&
           (information->dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

int open_file(const char* name, DWORD access, DWORD sharing, FILE_HANDLE* file,
              BY_HANDLE_FILE_INFORMATION* information) {
    const wchar_t* wide = windows_name_of(name);
    if (wide == nullptr) {
        return OP_FAILED;
    }
    HANDLE handle = KERNEL32(CreateFileW)(wide, access, sharing, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return OP_FAILED;
    }
    if (!is_ordinary_file(handle, information)) {
        KERNEL32(CloseHandle)(handle);
        return OP_FAILED;
    }
    *file = reinterpret_cast<FILE_HANDLE>(handle);
    return OP_OK;
}

// True when the file opened, as INFORMATION describes it, is a file of its
// own (one link, not the table) and still the one the listing found (its
// size and last write time as listed).  A file with a second name is not
// stamped: the byte would change that other file too.
bool is_the_member_found(const BY_HANDLE_FILE_INFORMATION& information, const find_details& found) {
    bool own = information.nNumberOfLinks == 1 &&
               !(information.dwVolumeSerialNumber == table_volume &&
                 information.nFileIndexHigh == table_index_high &&
                 information.nFileIndexLow == table_index_low);
    return own && information.nFileSizeHigh == found.size_high &&
           information.nFileSizeLow == found.size_low &&
           information.ftLastWriteTime.dwLowDateTime == found.written.dwLowDateTime &&
           information.ftLastWriteTime.dwHighDateTime == found.written.dwHighDateTime;
}

// Opens the entry that the search reported in FOUND, unless it has, as
// found or as it is now, one of the attributes REFUSED; for an update
// (OWN_FILE), only when it is still that very file and a file of its own.
int open_found(const FFBLK* found, DWORD refused, DWORD access, DWORD sharing, bool own_file,
               FILE_HANDLE* file) {
    const auto* entry = search.described_by(found);
    if (entry == nullptr) {
        return OP_FAILED;
    }
    const char* name = in_search_folder(entry->host_name);
    const wchar_t* wide = windows_name_of(name);
    DWORD attributes = wide != nullptr ? KERNEL32(GetFileAttributesW)(wide) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        ((attributes | entry->host.attributes) & refused) != 0) {
        return OP_FAILED;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (open_file(name, access, sharing, file, &information) != OP_OK) {
        return OP_FAILED;
    }
    if (own_file && !is_the_member_found(information, entry->host)) {
        KERNEL32(CloseHandle)(reinterpret_cast<HANDLE>(*file));
        return OP_FAILED;
    }
    return OP_OK;
}

HANDLE handle_of(FILE_HANDLE file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

int OPEN_FOR_READING(const char* name, FILE_HANDLE* file) {
    if (!NAMES_ONE_FILE(name)) {
        return OP_FAILED;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (open_file(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, file, &information) !=
        OP_OK) {
        return OP_FAILED;
    }
    table_volume = information.dwVolumeSerialNumber;
    table_index_high = information.nFileIndexHigh;
    table_index_low = information.nFileIndexLow;
    return OP_OK;
}

int READ_BYTE(FILE_HANDLE file, unsigned char* byte) {
    DWORD read = 0;
    if (!KERNEL32(ReadFile)(handle_of(file), byte, 1, &read, nullptr)) {
        return OP_FAILED;
    }
    return read == 1 ? BYTE_READ : END_OF_FILE;
}

int OPEN_FOUND_FOR_UPDATE(const char* /* name: the search's entry is used */, const FFBLK* found,
                          FILE_HANDLE* file) {
    // Checked here, as found and as it is now: Windows (and Wine run as
    // root) may let a read-only file be opened for writing.  No sharing:
    // nobody else may have the member open while it is stamped.
    return open_found(found, FILE_ATTRIBUTE_READONLY | NEVER_FOUND, GENERIC_READ | GENERIC_WRITE, 0,
                      true, file);
}

int OPEN_FOUND_FOR_READING(const char* /* name: the search's entry is used */, const FFBLK* found,
                           FILE_HANDLE* file) {
    // Full sharing: a check never stands in the way of another program.
    return open_found(found, NEVER_FOUND, GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, file);
}

int WRITE_BYTE(FILE_HANDLE file, unsigned char byte) {
    DWORD written = 0;
    return KERNEL32(WriteFile)(handle_of(file), &byte, 1, &written, nullptr) && written == 1
               ? OP_OK
               : OP_FAILED;
}

int COMMIT_FILE(FILE_HANDLE file) {
    return KERNEL32(FlushFileBuffers)(handle_of(file)) ? OP_OK : OP_FAILED;
}

int CLOSE_FILE(FILE_HANDLE file) {
    return KERNEL32(CloseHandle)(handle_of(file)) ? OP_OK : OP_FAILED;
}

// ---- breaks and exit -------------------------------------------------------

// Ends the program as the console's Ctrl-C does, with STATUS_CONTROL_C_EXIT.
// A Ctrl-C read as a key in key mode reached no program on the console, so
// it is sent to all of them now, as the console would have sent it (a batch
// file's cmd.exe then asks whether to stop), and the console's own ending
// of this program is waited for a while; a held one has reached them
// already.
void LAYER_END_BY_BREAK() {
    enum { CONSOLE_ENDING_WAIT_MS = 2000 };
    InterlockedExchange(&holding_breaks, 0);
    if (break_held == 0 && input_is_console && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        Sleep(CONSOLE_ENDING_WAIT_MS);
    }
    KERNEL32(ExitProcess)(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

void HOLD_BREAKS() { InterlockedExchange(&holding_breaks, 1); }

bool LAYER_BREAK_HELD() { return break_held != 0; }

void LAYER_LEAVE_CONSOLE() { restore_console(); }

void LAYER_EXIT(int status) { KERNEL32(ExitProcess)(static_cast<UINT>(status)); }
