// The Windows layer: the Windows console and file system, with DOS's rules.
//
// Names are UTF-8 inside the program and UTF-16 at every Windows call.  The
// directory search lists the named folder once and applies the same 8.3
// filter and DOS template matching as the POSIX layer; it finds no
// directories, hidden or system files, or reparse points (links), and
// reports its matches sorted.  The member stamp opens the very entry the
// search reported, with no sharing, and never a read-only file.
//
// Sections, each with its helpers and then its operations of os.h:
//   names             UTF-8 and UTF-16, long names
//   console           TEXTATTR, CLRSCR, the text output's writes, GETCH,
//                     END_KEY_WAIT
//   start-up          the command line, main
//   tone              SOUND, DELAY, NOSOUND
//   directory search  FINDFIRST, FINDNEXT
//   files             OPEN_FOR_READING, READ_BYTE, OPEN_FOUND_FOR_UPDATE,
//                     OPEN_FOUND_FOR_READING, WRITE_BYTE, COMMIT_FILE,
//                     CLOSE_FILE
//   exit              EXIT_PROGRAM
#include <windows.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmdtail.h"
#include "console_rules.h"
#include "dosname.h"
#include "found_files.h"
#include "layer.h"
#include "os.h"

// ---- names -----------------------------------------------------------------

namespace {

std::wstring wide_of(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string utf8_of(const wchar_t* wide) {
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], length, nullptr, nullptr);
    return text;
}

// A name as Windows takes it: beyond MAX_PATH, the extended form of its
// full path.
std::wstring windows_name_of(const std::string& name) {
    std::wstring wide = wide_of(name);
    if (wide.size() < MAX_PATH - 12) {
        return wide;
    }
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
    full.resize(length);
    return full.compare(0, 4, L"\\\\?\\") == 0 ? full : L"\\\\?\\" + full;
}

const char* last_component_of(const char* name) {
    return LAST_COMPONENT_OF(name, OS_PREFIX_SEPARATORS);
}

// The folder part, up to and including its last backslash or colon.
std::string folder_of(const char* name) { return std::string(name, last_component_of(name)); }

}  // namespace

// ---- console ---------------------------------------------------------------

namespace {

HANDLE console_output = INVALID_HANDLE_VALUE;   // CONOUT$, also when output is redirected
WORD console_attributes_found = 7;
bool console_attributes_changed = false;
WORD text_attribute = 7;

HANDLE standard_input = INVALID_HANDLE_VALUE;
HANDLE standard_output = INVALID_HANDLE_VALUE;
bool input_is_console = false;
bool output_is_console = false;
DWORD input_mode_found = 0;
volatile LONG input_in_key_mode = 0;

// Bytes of a UTF-8 sequence that the last console write could not finish.
std::string console_carry;

void leave_key_mode() {
    if (InterlockedExchange(&input_in_key_mode, 0) != 0) {
        SetConsoleMode(standard_input, input_mode_found);
    }
}

void enter_key_mode() {
    // No line input, no echo, and Ctrl-C as an ordinary key.
    if (input_is_console && input_in_key_mode == 0 && SetConsoleMode(standard_input, 0)) {
        input_in_key_mode = 1;
    }
}

void restore_console() {
    leave_key_mode();
    if (console_attributes_changed) {
        SetConsoleTextAttribute(console_output, console_attributes_found);
    }
}

BOOL WINAPI on_console_break(DWORD) {
    restore_console();
    return FALSE;   // and let Windows end the program
}

void start_console() {
    standard_input = GetStdHandle(STD_INPUT_HANDLE);
    standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    output_is_console = GetConsoleMode(standard_output, &mode) != 0;
    input_is_console = GetConsoleMode(standard_input, &input_mode_found) != 0;
    console_output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console_output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console_output, &info)) {
        console_attributes_found = info.wAttributes;
    } else if (console_output != INVALID_HANDLE_VALUE) {
        CloseHandle(console_output);
        console_output = INVALID_HANDLE_VALUE;
    }
    SetConsoleCtrlHandler(on_console_break, TRUE);
}

void write_to_console(const char* bytes, size_t count) {
    console_carry.append(bytes, count);
    size_t whole = WHOLE_UTF8_PREFIX(console_carry.data(), console_carry.size());
    std::wstring wide = wide_of(console_carry.substr(0, whole));
    console_carry.erase(0, whole);
    const wchar_t* p = wide.data();
    size_t left = wide.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(standard_output, p, static_cast<DWORD>(left), &written, nullptr) ||
            written == 0) {
            return;
        }
        p += written;
        left -= written;
    }
}

void write_to_file(const char* bytes, size_t count) {
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(standard_output, bytes, static_cast<DWORD>(count), &written, nullptr) ||
            written == 0) {
            return;   // nowhere left to report it
        }
        bytes += written;
        count -= written;
    }
}

}  // namespace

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

bool OS_OUTPUT_IS_CONSOLE() { return output_is_console; }

void OS_WRITE_OUTPUT(const char* bytes, size_t count) {
    if (output_is_console) {
        write_to_console(bytes, count);
    } else {
        write_to_file(bytes, count);
    }
}

int GETCH() {
    if (!input_is_console) {
        unsigned char byte = 0;
        DWORD read = 0;
        if (!ReadFile(standard_input, &byte, 1, &read, nullptr) || read != 1) {
            return KEY_END_OF_INPUT;
        }
        return byte;
    }
    enter_key_mode();
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(standard_input, &record, 1, &read) || read != 1) {
            return KEY_END_OF_INPUT;
        }
        if (record.EventType != KEY_EVENT) {
            continue;
        }
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        int code = KEY_CODE_OF(key.bKeyDown != 0, key.wVirtualKeyCode, key.uChar.UnicodeChar);
        if (code != NOT_A_KEY) {
            return code;
        }
    }
}

void END_KEY_WAIT() { leave_key_mode(); }

// ---- start-up --------------------------------------------------------------

namespace {

// The words of the command line, kept for the whole run.
std::string command_tail;
std::vector<char> word_storage;
std::vector<char*> argument_vector;

}  // namespace

int main() {
    start_console();
    std::string command_line = utf8_of(GetCommandLineW());
    command_tail = COMMAND_TAIL_OF(command_line.c_str());
    word_storage.assign(command_tail.size() + 1, '\0');
    argument_vector.assign(command_tail.size() / 2 + 3, nullptr);
    static char program_name[] = "korval";
    argument_vector[0] = program_name;
    int words = SPLIT_COMMAND_TAIL(command_tail.data(), command_tail.size(), word_storage.data(),
                                   argument_vector.data() + 1,
                                   static_cast<int>(argument_vector.size()) - 2);
    MAIN(words + 1, argument_vector.data());
}

// ---- tone ------------------------------------------------------------------

namespace {

unsigned tone_hertz = 0;

}  // namespace

void SOUND(unsigned hertz) { tone_hertz = hertz; }

void DELAY(unsigned milliseconds) {
    // Beep sounds and waits at once; where it cannot, or returns early, the
    // rest of the time is waited here.
    ULONGLONG start = GetTickCount64();
    if (tone_hertz != 0) {
        Beep(tone_hertz, milliseconds);
    }
    ULONGLONG elapsed = GetTickCount64() - start;
    if (elapsed < milliseconds) {
        Sleep(static_cast<DWORD>(milliseconds - elapsed));
    }
}

void NOSOUND() { tone_hertz = 0; }

// ---- directory search ------------------------------------------------------

namespace {

// What the search never finds, as DOS's search for normal files does not.
const DWORD NEVER_FOUND = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT |
                          FILE_ATTRIBUTE_DEVICE;

// The one search in progress, and the folder it was made in.
FOUND_FILES<DWORD> search;   // keeps each match's Windows attributes
std::string search_folder;

FOUND_FILES<DWORD>::FILE_FOUND found_file(const char* dos_name, const std::string& host_name,
                                          const WIN32_FIND_DATAW& entry) {
    uint16_t date = 0;
    uint16_t time = 0;
    FILETIME local;
    WORD dos_date = 0;
    WORD dos_time = 0;
    if (FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local) &&
        FileTimeToDosDateTime(&local, &dos_date, &dos_time)) {
        date = dos_date;
        time = dos_time;
    }
    uint64_t size = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    unsigned char attrib = static_cast<unsigned char>(
        ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? FA_RDONLY : 0) |
        ((entry.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) ? FA_ARCH : 0));
    return {dos_name, host_name, attrib, time, date,
            static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX)), entry.dwFileAttributes};
}

}  // namespace

int FINDFIRST(const char* pattern, FFBLK* ffblk, int /* attrib: normal files only */) {
    search.start();
    char search_template[DOS_TEMPLATE_SIZE];
    if (IS_REFUSED_NAME(pattern) ||
        !MAKE_SEARCH_TEMPLATE(last_component_of(pattern), search_template)) {
        return 1;
    }
    search_folder = folder_of(pattern);
    // A name without wildcards is looked up by itself, not by reading the
    // folder: Windows matches names without regard to case, so it finds
    // the one file of that name.
    const char* last = last_component_of(pattern);
    std::string wanted = strpbrk(last, "*?") == nullptr ? std::string(last) : std::string("*");
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(windows_name_of(search_folder + wanted).c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) {
        return 1;
    }
    do {
        std::string host_name = utf8_of(entry.cFileName);
        char dos_name[DOS_NAME_SIZE];
        if ((entry.dwFileAttributes & NEVER_FOUND) != 0 || !TO_DOS_NAME(host_name.c_str(), dos_name) ||
            !MATCHES_TEMPLATE(search_template, dos_name)) {
            continue;
        }
        search.add(found_file(dos_name, host_name, entry));
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return search.first(ffblk);
}

int FINDNEXT(FFBLK* ffblk) { return search.next(ffblk); }

// ---- files -----------------------------------------------------------------

namespace {

// Answers the handle when what was opened is an ordinary file on a disk.
bool is_ordinary_file(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

int open_file(const std::string& name, DWORD access, DWORD sharing, FILE_HANDLE* file) {
    HANDLE handle = CreateFileW(windows_name_of(name).c_str(), access, sharing, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return OS_FAILED;
    }
    if (!is_ordinary_file(handle)) {
        CloseHandle(handle);
        return OS_FAILED;
    }
    *file = reinterpret_cast<FILE_HANDLE>(handle);
    return OS_OK;
}

// Opens the entry that the search reported in FOUND, unless it has, as
// found or as it is now, one of the attributes REFUSED.
int open_found(const FFBLK* found, DWORD refused, DWORD access, DWORD sharing, FILE_HANDLE* file) {
    const auto* entry = search.described_by(found);
    if (entry == nullptr) {
        return OS_FAILED;
    }
    std::string name = search_folder + entry->host_name;
    DWORD attributes = GetFileAttributesW(windows_name_of(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || ((attributes | entry->host) & refused) != 0) {
        return OS_FAILED;
    }
    return open_file(name, access, sharing, file);
}

HANDLE handle_of(FILE_HANDLE file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

int OPEN_FOR_READING(const char* name, FILE_HANDLE* file) {
    if (!NAMES_ONE_FILE(name)) {
        return OS_FAILED;
    }
    return open_file(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, file);
}

int READ_BYTE(FILE_HANDLE file, unsigned char* byte) {
    DWORD read = 0;
    if (!ReadFile(handle_of(file), byte, 1, &read, nullptr)) {
        return OS_FAILED;
    }
    return static_cast<int>(read);
}

int OPEN_FOUND_FOR_UPDATE(const char* /* name: the search's entry is used */, const FFBLK* found,
                          FILE_HANDLE* file) {
    // Checked here, as found and as it is now: Windows (and Wine run as
    // root) may let a read-only file be opened for writing.  No sharing:
    // nobody else may have the member open while it is stamped.
    return open_found(found, FILE_ATTRIBUTE_READONLY | NEVER_FOUND, GENERIC_READ | GENERIC_WRITE, 0,
                      file);
}

int OPEN_FOUND_FOR_READING(const char* /* name: the search's entry is used */, const FFBLK* found,
                           FILE_HANDLE* file) {
    // Full sharing: a check never stands in the way of another program.
    return open_found(found, NEVER_FOUND, GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, file);
}

int WRITE_BYTE(FILE_HANDLE file, unsigned char byte) {
    DWORD written = 0;
    return WriteFile(handle_of(file), &byte, 1, &written, nullptr) && written == 1 ? OS_OK : OS_FAILED;
}

int COMMIT_FILE(FILE_HANDLE file) { return FlushFileBuffers(handle_of(file)) ? OS_OK : OS_FAILED; }

int CLOSE_FILE(FILE_HANDLE file) { return CloseHandle(handle_of(file)) ? OS_OK : OS_FAILED; }

// ---- exit ------------------------------------------------------------------

void EXIT_PROGRAM(int status) {
    FLUSH_OUTPUT();
    restore_console();
    ExitProcess(static_cast<UINT>(status));
}
