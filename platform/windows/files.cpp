// The files: the table's read and the member's stamp, which opens the very
// entry the search reported, with no sharing, and never a read-only file.
#include "windows_layer.h"

using namespace windows_layer;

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

// Why open_found failed last, or why an update would refuse the file it
// opened (FOUND_FILE_TROUBLE).
int found_trouble = TROUBLE_NONE;

// The check's word for a look-up or an open that failed with ERROR.
int trouble_of_error(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return TROUBLE_GONE;
    case ERROR_ACCESS_DENIED:
        return TROUBLE_NO_PERMISSION;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return TROUBLE_IN_USE;
    default:
        return TROUBLE_READ_ERROR;
    }
}

int open_file(const char* name, DWORD access, DWORD sharing, FILE_HANDLE* file,
              BY_HANDLE_FILE_INFORMATION* information) {
    const wchar_t* wide = windows_name_of(name);
    if (wide == nullptr) {
        found_trouble = TROUBLE_READ_ERROR;
        return OP_FAILED;
    }
    HANDLE handle = KERNEL32(CreateFileW)(wide, access, sharing, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        found_trouble = trouble_of_error(GetLastError());
        return OP_FAILED;
    }
    if (!is_ordinary_file(handle, information)) {
        found_trouble = TROUBLE_NOT_PLAIN_FILE;
        KERNEL32(CloseHandle)(handle);
        return OP_FAILED;
    }
    *file = reinterpret_cast<FILE_HANDLE>(handle);
    return OP_OK;
}

// Why an update would refuse the file opened, as INFORMATION describes it
// (FOUND its entry): the table itself, a second name, the read-only
// attribute as found or as it is now.  A file with a second name is not
// stamped: the byte would change that other file too.
int update_refusal(const BY_HANDLE_FILE_INFORMATION& information, const find_details& found) {
    if (information.dwVolumeSerialNumber == table_volume &&
        information.nFileIndexHigh == table_index_high &&
        information.nFileIndexLow == table_index_low) {
        return TROUBLE_THE_TABLE;
    }
    if (information.nNumberOfLinks != 1) {
        return TROUBLE_SECOND_NAME;
    }
    return ((information.dwFileAttributes | found.attributes) & FILE_ATTRIBUTE_READONLY) != 0
               ? TROUBLE_READ_ONLY
               : TROUBLE_NONE;
}

// True when the file opened, as INFORMATION describes it, is a file of its
// own (one link, not the table) and still the one the listing found (its
// size and last write time as listed).
bool is_the_member_found(const BY_HANDLE_FILE_INFORMATION& information, const find_details& found) {
    int refusal = update_refusal(information, found);
    bool own = refusal != TROUBLE_THE_TABLE && refusal != TROUBLE_SECOND_NAME;
    return own && information.nFileSizeHigh == found.size_high &&
           information.nFileSizeLow == found.size_low &&
           information.ftLastWriteTime.dwLowDateTime == found.written.dwLowDateTime &&
           information.ftLastWriteTime.dwHighDateTime == found.written.dwHighDateTime;
}

// Opens the entry that the search reported in FOUND, unless it is one of
// two files of one DOS name or has, as found or as it is now, one of the
// attributes REFUSED; for an update (OWN_FILE), only when it is still that
// very file and a file of its own.  Once it has opened the file for
// reading, FOUND_FILE_TROUBLE tells what an update would refuse in it.
int open_found(const FFBLK* found, DWORD refused, DWORD access, DWORD sharing, bool own_file,
               FILE_HANDLE* file) {
    const auto* entry = searches.described_by(found);
    found_trouble = TROUBLE_NONE;
    if (entry == nullptr) {
        return OP_FAILED;
    }
    if (searches.shares_dos_name(found)) {
        found_trouble = TROUBLE_TWO_FILES;   // two files of one name in a case-sensitive folder
        return OP_FAILED;
    }
    const char* name = in_search_folder(entry->host_name);
    const wchar_t* wide = windows_name_of(name);
    DWORD attributes = wide != nullptr ? KERNEL32(GetFileAttributesW)(wide) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        found_trouble = wide != nullptr ? trouble_of_error(GetLastError()) : TROUBLE_READ_ERROR;
        return OP_FAILED;
    }
    if (((attributes | entry->host.attributes) & refused) != 0) {
        found_trouble = TROUBLE_NOT_PLAIN_FILE;   // a folder, a link, a hidden or system file now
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
    found_trouble = update_refusal(information, entry->host);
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

int REWIND_FILE(FILE_HANDLE file) {
    return KERNEL32(SetFilePointer)(handle_of(file), 0, nullptr, FILE_BEGIN) == 0 ? OP_OK
                                                                                  : OP_FAILED;
}

int TRUNCATE_FILE(FILE_HANDLE file) {
    return KERNEL32(SetEndOfFile)(handle_of(file)) ? OP_OK : OP_FAILED;
}

// Windows's full name of a folder ends with a backslash only at a drive's
// root ("C:\\").
int FOLDER_IN_FULL(const char* prefix, char* full, size_t size) {
    static wchar_t folder[32768];
    const wchar_t* wide = windows_name_of(prefix[0] != '\0' ? prefix : ".");
    DWORD length = wide != nullptr ? KERNEL32(GetFullPathNameW)(wide, 32768, folder, nullptr) : 0;
    if (length == 0 || length >= 32768) {
        return OP_FAILED;
    }
    if (length > 3 && folder[length - 1] == L'\\') {
        folder[length - 1] = L'\0';
    }
    DWORD attributes = KERNEL32(GetFileAttributesW)(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return OP_FAILED;
    }
    return utf8_of(folder, full, static_cast<int>(size)) ? OP_OK : OP_FAILED;
}

int COMMIT_FILE(FILE_HANDLE file) {
    return KERNEL32(FlushFileBuffers)(handle_of(file)) ? OP_OK : OP_FAILED;
}

int CLOSE_FILE(FILE_HANDLE file) {
    return KERNEL32(CloseHandle)(handle_of(file)) ? OP_OK : OP_FAILED;
}

int FOUND_FILE_TROUBLE() { return found_trouble; }
