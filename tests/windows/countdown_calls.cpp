// The countdown's stand-ins for the Windows layer's kernel32 calls; see
// countdown_calls.h.  Built into the countdown program only, without a C
// runtime, as korval.exe is.
#include "countdown_calls.h"

namespace {

long calls = 0;
long fail_at = -1;   // read on the first call
bool second_error = false;
char failed[200] = "- -";   // the call that failed, and its file's name

// An environment variable as a number; -1 when it is not there.
long number_in(const wchar_t* variable) {
    wchar_t text[32];
    DWORD length = GetEnvironmentVariableW(variable, text, 32);
    if (length == 0 || length >= 32) {
        return -1;
    }
    long value = 0;
    for (DWORD i = 0; i < length && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

void append(char* text, size_t size, const char* more) {
    size_t used = 0;
    while (used < size - 1 && text[used] != '\0') {
        ++used;
    }
    for (; *more != '\0' && used < size - 1; ++more) {
        text[used++] = *more;
    }
    text[used] = '\0';
}

// The full name of the file that HANDLE is open on, in PATH of 1024
// characters; its length, or 0 when it has none.
DWORD path_of(HANDLE handle, wchar_t* path) {
    using FINAL_PATH = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
    auto final_path = reinterpret_cast<FINAL_PATH>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    DWORD length = final_path != nullptr ? final_path(handle, path, 1024, 0) : 0;
    return length < 1024 ? length : 0;
}

// The last component of the file that HANDLE is open on, or "-".
void name_of(HANDLE handle, char* name, size_t size) {
    wchar_t path[1024];
    DWORD length = path_of(handle, path);
    name[0] = '\0';
    if (length == 0) {
        append(name, size, "-");
        return;
    }
    DWORD start = length;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') {
        --start;
    }
    char narrow[260] = "";
    WideCharToMultiByte(CP_UTF8, 0, path + start, static_cast<int>(length - start), narrow,
                        sizeof narrow - 1, nullptr, nullptr);
    append(name, size, narrow[0] != '\0' ? narrow : "-");
}

// The program's console handler, and the event it gets at the Nth call
// in place of a failure (-1: none).
PHANDLER_ROUTINE console_handler = nullptr;
long console_event = -1;

// The handler's thread, once the event is sent.  HANDLER_WAITS is set once
// the handler waits for anything (the walk, the console that the program's
// thread holds) or ends the process, which lets the call that sent the
// event go on; HANDLER_SETTLED once it waits for the walk or ends the
// process (wait_for_the_handler also goes on once its thread has ended,
// which sets no event).  Once the handler ends the process,
// PROCESS_ENDING is set, and the program's thread stops at its next call
// (or at its own end, or at a wait for the console that the handler holds),
// which PROGRAM_STOPPED tells; the process ends after that.
HANDLE handler_thread = nullptr;
DWORD handler_thread_id = 0;
HANDLE handler_waits = nullptr;
HANDLE handler_settled = nullptr;
volatile LONG process_ending = 0;
HANDLE program_stopped = nullptr;

// Bounds that no load of the test machine reaches: the handler's wait for
// the walk, and the program's wait for the handler.
enum { WALK_WAIT_MS = 60000, HANDLER_WAIT_MS = 60000 };

bool on_handler_thread() { return handler_thread_id != 0 && GetCurrentThreadId() == handler_thread_id; }

// The program's thread, while the handler is under way: waits until it has
// returned, waits for the walk or ends the process; stops for good in the
// last case.
void wait_for_the_handler() {
    if (handler_thread == nullptr || on_handler_thread()) {
        return;
    }
    HANDLE ends[] = {handler_thread, handler_settled};
    WaitForMultipleObjects(2, ends, FALSE, HANDLER_WAIT_MS);
    if (process_ending != 0) {
        SetEvent(program_stopped);
        Sleep(INFINITE);
    }
}

// Windows ends the process as soon as the handler returns from a console
// closed, a logoff or a shutdown, whatever it answered.
DWORD WINAPI call_console_handler(LPVOID) {
    handler_thread_id = GetCurrentThreadId();
    DWORD event = static_cast<DWORD>(console_event);
    BOOL handled = console_handler != nullptr ? console_handler(event) : FALSE;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        COUNTDOWN_ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    }
    return static_cast<DWORD>(handled);
}

// As Windows does, the handler runs on a thread of its own.  The call goes on
// only once the handler has returned or waits, so that the event comes at
// this call however slowly the handler's thread is run: a handler that ends
// the program ends it at this call or the next, and one that holds the break
// has marked it held before the walk goes on.
void send_console_event() {
    handler_waits = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    handler_settled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    program_stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    handler_thread = CreateThread(nullptr, 0, call_console_handler, nullptr, 0, &handler_thread_id);
    if (handler_thread == nullptr || handler_waits == nullptr || handler_settled == nullptr ||
        program_stopped == nullptr) {
        ExitProcess(3);   // no event could be sent: the test sees no count
    }
    HANDLE ends[] = {handler_thread, handler_waits};
    WaitForMultipleObjects(2, ends, FALSE, HANDLER_WAIT_MS);
}

// True when this call is the one to fail; the error is then set.
bool fails(const char* call, HANDLE handle, DWORD error, DWORD second) {
    wait_for_the_handler();
    if (fail_at < 0) {
        fail_at = number_in(L"KORVAL_COUNTDOWN");
        second_error = number_in(L"KORVAL_COUNTDOWN_MODE") == 2;
        console_event = number_in(L"KORVAL_COUNTDOWN_EVENT");
    }
    if (++calls != fail_at) {
        return false;
    }
    failed[0] = '\0';
    append(failed, sizeof failed, call);
    append(failed, sizeof failed, " ");
    char name[260];
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        name_of(handle, name, sizeof name);
    } else {
        name[0] = '-';
        name[1] = '\0';
    }
    append(failed, sizeof failed, name);
    if (console_event >= 0) {
        send_console_event();
        return false;
    }
    SetLastError(second_error ? second : error);
    return true;
}

bool second() { return second_error; }

// The scenarios' faults, KORVAL_FAULT=KIND:NAME:ACTION, as the fault
// library takes them on POSIX; each happens once.
bool fault_done = false;
wchar_t fault[512];

bool ends_with_name(const wchar_t* path, const wchar_t* name, size_t name_length) {
    size_t length = 0;
    while (path[length] != L'\0') {
        ++length;
    }
    if (length < name_length || (length > name_length && path[length - name_length - 1] != L'\\' &&
                                 path[length - name_length - 1] != L'/')) {
        return false;
    }
    for (size_t i = 0; i < name_length; ++i) {
        if (path[length - name_length + i] != name[i]) {
            return false;
        }
    }
    return true;
}

bool starts_with(const wchar_t* text, const wchar_t* start) {
    for (; *start != L'\0'; ++text, ++start) {
        if (*text != *start) {
            return false;
        }
    }
    return true;
}

// Whether KORVAL_FAULT, read into FAULT, is a fault of KIND ("open:" or
// "close:") not taken yet.
bool fault_pending(const wchar_t* kind) {
    DWORD length = GetEnvironmentVariableW(L"KORVAL_FAULT", fault, 512);
    return !fault_done && length > 0 && length < 512 && starts_with(fault, kind);
}

// The ACTION of a fault of KIND on the file PATH, now taken, or null when
// KORVAL_FAULT names no such fault of that file (or it was taken already).
const wchar_t* fault_action(const wchar_t* kind, LPCWSTR path) {
    if (!fault_pending(kind)) {
        return nullptr;
    }
    const wchar_t* name = fault;
    while (*kind++ != L'\0') {
        ++name;
    }
    size_t name_length = 0;
    while (name[name_length] != L'\0' && name[name_length] != L':') {
        ++name_length;
    }
    if (name[name_length] != L':' || !ends_with_name(path, name, name_length)) {
        return nullptr;
    }
    fault_done = true;
    return name + name_length + 1;
}

// A new file PATH of SIZE bytes of "another file" over and over, with the
// last write time WRITTEN, or the time of its write when that is null.
void make_another_file(LPCWSTR path, DWORD size, const FILETIME* written) {
    HANDLE other = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (other == INVALID_HANDLE_VALUE) {
        return;
    }
    static const char text[] = "another file";
    for (DWORD i = 0; i < size; ++i) {
        DWORD written_now = 0;
        WriteFile(other, text + i % (sizeof text - 1), 1, &written_now, nullptr);
    }
    if (written != nullptr) {
        SetFileTime(other, nullptr, nullptr, written);
    }
    CloseHandle(other);
}

// The swap of the fault library's open faults, KORVAL_FAULT=open:NAME:ACTION:
// just before the layer first looks at NAME again after its listing (by its
// attributes, or by opening it), NAME becomes a second name of PATH (ACTION
// hardlink=PATH) or another file, once.  That file is "another file" written then (replace);
// of another size with the listed last write time (replace-keeping-time);
// of the listed size written then (replace-keeping-size); or of the listed
// size with the listed time and one second, in its low 32 bits alone
// (replace-a-second-apart: a second later, or earlier where later would
// carry into the high half).
void swap_if_faulty(LPCWSTR path) {
    const wchar_t* action = fault_action(L"open:", path);
    if (action == nullptr) {
        return;
    }
    WIN32_FILE_ATTRIBUTE_DATA listed = {};
    GetFileAttributesExW(path, GetFileExInfoStandard, &listed);
    DeleteFileW(path);
    if (starts_with(action, L"hardlink=")) {
        CreateHardLinkW(path, action + 9, nullptr);
        return;
    }
    enum : DWORD { ANOTHER_FILE_SIZE = 12, SECOND = 10000000 };   // FILETIME counts 100 ns
    FILETIME time = listed.ftLastWriteTime;
    if (starts_with(action, L"replace-keeping-time")) {
        make_another_file(path, ANOTHER_FILE_SIZE, &time);
    } else if (starts_with(action, L"replace-keeping-size")) {
        make_another_file(path, listed.nFileSizeLow, nullptr);
    } else if (starts_with(action, L"replace-a-second-apart")) {
        bool later_carries = time.dwLowDateTime > 0xFFFFFFFFu - SECOND;
        time.dwLowDateTime = later_carries ? time.dwLowDateTime - SECOND : time.dwLowDateTime + SECOND;
        make_another_file(path, listed.nFileSizeLow, &time);
    } else {
        make_another_file(path, ANOTHER_FILE_SIZE, nullptr);
    }
}

// The fault library's close fault, KORVAL_FAULT=close:NAME:rename=OTHER: just
// after NAME is closed, it is renamed OTHER in its folder, over the file
// OTHER was, once.  PATH: the full name of the file that was closed.
void rename_if_faulty(const wchar_t* path) {
    const wchar_t* action = fault_action(L"close:", path);
    if (action == nullptr || !starts_with(action, L"rename=")) {
        return;
    }
    wchar_t other[1024];
    size_t length = 0;
    size_t folder = 0;
    for (; path[length] != L'\0' && length < 1000; ++length) {
        other[length] = path[length];
        folder = path[length] == L'\\' || path[length] == L'/' ? length + 1 : folder;
    }
    size_t end = folder;
    for (const wchar_t* name = action + 7; *name != L'\0' && end < 1023; ++name) {
        other[end++] = *name;
    }
    other[end] = L'\0';
    MoveFileExW(path, other, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

HANDLE WINAPI COUNTDOWN_CreateFileW(LPCWSTR name, DWORD access, DWORD sharing,
                             LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                             HANDLE template_file) {
    swap_if_faulty(name);
    if (fails("CreateFileW", nullptr, ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED)) {
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name, access, sharing, security, disposition, flags, template_file);
}

// The second way to fail is a short read: fewer bytes than asked, no error.
BOOL WINAPI COUNTDOWN_ReadFile(HANDLE file, LPVOID bytes, DWORD count, LPDWORD read,
                        LPOVERLAPPED overlapped) {
    if (fails("ReadFile", file, ERROR_READ_FAULT, 0)) {
        *read = 0;
        return second() ? TRUE : FALSE;
    }
    return ReadFile(file, bytes, count, read, overlapped);
}

// Write-protected or full; the second way is a short count, no error.
BOOL WINAPI COUNTDOWN_WriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                         LPOVERLAPPED overlapped) {
    if (fails("WriteFile", file, ERROR_WRITE_PROTECT, ERROR_DISK_FULL)) {
        *written = 0;
        return second() ? TRUE : FALSE;
    }
    return WriteFile(file, bytes, count, written, overlapped);
}

// A handle that cannot seek, or a disk that fails.
DWORD WINAPI COUNTDOWN_SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method) {
    if (fails("SetFilePointer", file, ERROR_INVALID_HANDLE, ERROR_READ_FAULT)) {
        return INVALID_SET_FILE_POINTER;
    }
    return SetFilePointer(file, distance, distance_high, method);
}

BOOL WINAPI COUNTDOWN_SetEndOfFile(HANDLE file) {
    if (fails("SetEndOfFile", file, ERROR_ACCESS_DENIED, ERROR_WRITE_FAULT)) {
        return FALSE;
    }
    return SetEndOfFile(file);
}

BOOL WINAPI COUNTDOWN_FlushFileBuffers(HANDLE file) {
    if (fails("FlushFileBuffers", file, ERROR_WRITE_FAULT, ERROR_DISK_FULL)) {
        return FALSE;
    }
    return FlushFileBuffers(file);
}

// Fails after the handle is closed, as a close that could not write out does.
BOOL WINAPI COUNTDOWN_CloseHandle(HANDLE handle) {
    wchar_t path[1024] = L"";
    if (fault_pending(L"close:")) {
        path[path_of(handle, path)] = L'\0';
    }
    bool fail = fails("CloseHandle", handle, ERROR_WRITE_FAULT, ERROR_DISK_FULL);
    BOOL closed = CloseHandle(handle);
    if (path[0] != L'\0') {
        rename_if_faulty(path);
    }
    return fail ? FALSE : closed;
}

// How often the folder was looked at (a name looked up, or a listing), and
// how often it was listed whole (a name of "*").
long find_first_calls = 0;
long folder_listings = 0;

bool lists_whole_folder(LPCWSTR name) {
    LPCWSTR last = name;
    for (LPCWSTR c = name; *c != L'\0'; ++c) {
        if (*c == L'\\' || *c == L':') {
            last = c + 1;
        }
    }
    return last[0] == L'*' && last[1] == L'\0';
}

// The listing fault, KORVAL_FAULT=CALL:*:ERROR (CALL FindFirstFileW or
// FindNextFileW, ERROR a system error code in decimal): every such call
// fails with that error, as a listing for which memory is refused does.
bool listing_fails(const wchar_t* call) {
    wchar_t fault[64];
    DWORD length = GetEnvironmentVariableW(L"KORVAL_FAULT", fault, 64);
    if (length == 0 || length >= 64) {
        return false;
    }
    size_t i = 0;
    for (; call[i] != L'\0'; ++i) {
        if (fault[i] != call[i]) {
            return false;
        }
    }
    if (fault[i] != L':' || fault[i + 1] != L'*' || fault[i + 2] != L':') {
        return false;
    }
    DWORD error = 0;
    for (i += 3; fault[i] >= L'0' && fault[i] <= L'9'; ++i) {
        error = error * 10 + static_cast<DWORD>(fault[i] - L'0');
    }
    SetLastError(error);
    return true;
}

HANDLE WINAPI COUNTDOWN_FindFirstFileW(LPCWSTR name, LPWIN32_FIND_DATAW entry) {
    ++find_first_calls;
    folder_listings += lists_whole_folder(name) ? 1 : 0;
    if (listing_fails(L"FindFirstFileW")) {
        return INVALID_HANDLE_VALUE;
    }
    if (fails("FindFirstFileW", nullptr, ERROR_NOT_READY, ERROR_ACCESS_DENIED)) {
        return INVALID_HANDLE_VALUE;
    }
    return FindFirstFileW(name, entry);
}

BOOL WINAPI COUNTDOWN_FindNextFileW(HANDLE listing, LPWIN32_FIND_DATAW entry) {
    if (listing_fails(L"FindNextFileW")) {
        return FALSE;
    }
    if (fails("FindNextFileW", nullptr, ERROR_NOT_READY, ERROR_CRC)) {
        return FALSE;
    }
    return FindNextFileW(listing, entry);
}

DWORD WINAPI COUNTDOWN_GetFileAttributesW(LPCWSTR name) {
    swap_if_faulty(name);
    if (fails("GetFileAttributesW", nullptr, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(name);
}

BOOL WINAPI COUNTDOWN_GetFileInformationByHandle(HANDLE file,
                                                 LPBY_HANDLE_FILE_INFORMATION information) {
    if (fails("GetFileInformationByHandle", file, ERROR_ACCESS_DENIED, ERROR_READ_FAULT)) {
        return FALSE;
    }
    return GetFileInformationByHandle(file, information);
}

LPVOID WINAPI COUNTDOWN_HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    if (fails("HeapAlloc", nullptr, ERROR_NOT_ENOUGH_MEMORY, ERROR_NOT_ENOUGH_MEMORY)) {
        return nullptr;
    }
    return HeapAlloc(heap, flags, bytes);
}

LPVOID WINAPI COUNTDOWN_HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes) {
    if (fails("HeapReAlloc", nullptr, ERROR_NOT_ENOUGH_MEMORY, ERROR_NOT_ENOUGH_MEMORY)) {
        return nullptr;
    }
    return HeapReAlloc(heap, flags, block, bytes);
}

BOOL WINAPI COUNTDOWN_FindClose(HANDLE listing) {
    bool fail = fails("FindClose", nullptr, ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE);
    BOOL closed = FindClose(listing);
    return fail ? FALSE : closed;
}

DWORD WINAPI COUNTDOWN_GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR full, LPWSTR* part) {
    if (fails("GetFullPathNameW", nullptr, ERROR_FILENAME_EXCED_RANGE, ERROR_INVALID_NAME)) {
        return 0;
    }
    return GetFullPathNameW(name, size, full, part);
}

int WINAPI COUNTDOWN_MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH text, int length,
                                         LPWSTR wide, int wide_length) {
    if (fails("MultiByteToWideChar", nullptr, ERROR_INSUFFICIENT_BUFFER,
              ERROR_NO_UNICODE_TRANSLATION)) {
        return 0;
    }
    return MultiByteToWideChar(code_page, flags, text, length, wide, wide_length);
}

BOOL WINAPI COUNTDOWN_ReadConsoleInputW(HANDLE input, PINPUT_RECORD records, DWORD count,
                                        LPDWORD read) {
    if (fails("ReadConsoleInputW", input, ERROR_INVALID_HANDLE, ERROR_OPERATION_ABORTED)) {
        return FALSE;
    }
    if (process_ending != 0) {
        // A wait for a key that may never come, while the handler ends the
        // process: the program's thread has stopped here.
        SetEvent(program_stopped);
    }
    return ReadConsoleInputW(input, records, count, read);
}

// The second way is a short count, no error.
BOOL WINAPI COUNTDOWN_WriteConsoleW(HANDLE output, CONST VOID* text, DWORD count,
                                    LPDWORD written, LPVOID reserved) {
    if (fails("WriteConsoleW", output, ERROR_INVALID_HANDLE, 0)) {
        *written = 0;
        return second() ? TRUE : FALSE;
    }
    return WriteConsoleW(output, text, count, written, reserved);
}

BOOL WINAPI COUNTDOWN_SetConsoleMode(HANDLE console, DWORD mode) {
    if (fails("SetConsoleMode", console, ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED)) {
        return FALSE;
    }
    return SetConsoleMode(console, mode);
}

// The console handler's wait for the walk to stop after a console closed:
// here a minute, whatever the layer asks, after telling the program's thread
// that the handler waits.  The walk then ends the run from its own thread,
// with every line; a walk that does not ends it after that minute, without
// them.
VOID WINAPI COUNTDOWN_Sleep(DWORD) {
    if (handler_waits != nullptr) {
        SetEvent(handler_waits);
        SetEvent(handler_settled);
    }
    Sleep(WALK_WAIT_MS);
}

// A wait for the console that the other thread holds: the handler's tells
// the call that sent the event to go on, which will let the console go; the
// program's, once the handler is ending the process, is where it stops.
VOID WINAPI COUNTDOWN_EnterCriticalSection(LPCRITICAL_SECTION lock) {
    if (TryEnterCriticalSection(lock)) {
        return;
    }
    if (on_handler_thread()) {
        SetEvent(handler_waits);
    } else {
        wait_for_the_handler();
    }
    EnterCriticalSection(lock);
}

BOOL WINAPI COUNTDOWN_SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    if (add) {
        console_handler = handler;
    }
    return SetConsoleCtrlHandler(handler, add);
}

// Appends VALUE in decimal to LINE.
void append_number(char* line, size_t size, long value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char number[24];
    for (int i = 0; i < n; ++i) {
        number[i] = digits[n - 1 - i];
    }
    number[n] = '\0';
    append(line, size, number);
}

void COUNTDOWN_ExitProcess(UINT status) {
    if (on_handler_thread()) {
        // The program's thread goes on to its next call while this one ends
        // the process.
        InterlockedExchange(&process_ending, 1);
        SetEvent(handler_waits);
        SetEvent(handler_settled);
        WaitForSingleObject(program_stopped, HANDLER_WAIT_MS);
    } else {
        wait_for_the_handler();
    }
    wchar_t log[1024];
    DWORD length = GetEnvironmentVariableW(L"KORVAL_COUNT_LOG", log, 1024);
    if (length > 0 && length < 1024) {
        // The count of calls and the one that failed; then the count of
        // FindFirstFileW calls, and of those that listed a whole folder.
        char line[300] = "";
        append_number(line, sizeof line, calls);
        append(line, sizeof line, " ");
        append(line, sizeof line, failed);
        append(line, sizeof line, "\nFindFirstFileW ");
        append_number(line, sizeof line, find_first_calls);
        append(line, sizeof line, "\nListings ");
        append_number(line, sizeof line, folder_listings);
        append(line, sizeof line, "\n");
        HANDLE file = CreateFileW(log, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            DWORD size = 0;
            while (line[size] != '\0') {
                ++size;
            }
            WriteFile(file, line, size, &written, nullptr);
            CloseHandle(file);
        }
    }
    ExitProcess(status);
}
