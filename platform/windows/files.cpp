// The files: the table's and the listing's read; a member's opens, of the
// very entry the search reported: for the stamp and the restore with no
// sharing and never a read-only file, for the check sharing everything;
// and the folder named in full.
#include "windows_layer.h"

using namespace windows_layer;

namespace {

// What READ_BYTE has read ahead of one open file (the table's first 47
// bytes come in one ReadFile), and which file that is.  The restore reads
// its listing beside the table and the members: a read of another file
// first gives back to the file in hand what was read ahead and not used,
// and a file whose bytes could not be given back reads no more.
unsigned char read_ahead[512];
DWORD read_ahead_used = 0;
DWORD read_ahead_length = 0;
HANDLE read_ahead_handle = INVALID_HANDLE_VALUE;
HANDLE lost_position_handle = INVALID_HANDLE_VALUE;

void forget_read_ahead() {
    read_ahead_used = 0;
    read_ahead_length = 0;
    read_ahead_handle = INVALID_HANDLE_VALUE;
}

// Moves the file in hand back by its unused bytes.  A position past 4 GiB
// fails, as the 32-bit form of the call has it, and the file reads no more.
void give_back_read_ahead() {
    DWORD unused = read_ahead_length - read_ahead_used;
    if (read_ahead_handle != INVALID_HANDLE_VALUE && unused != 0 &&
        KERNEL32(SetFilePointer)(read_ahead_handle, -static_cast<LONG>(unused), nullptr,
                                 FILE_CURRENT) == INVALID_SET_FILE_POINTER) {
        lost_position_handle = read_ahead_handle;
    }
    forget_read_ahead();
}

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
FILE_TROUBLE found_trouble = TROUBLE_NONE;

// The check's word for a look-up or an open that failed with ERROR.
FILE_TROUBLE trouble_of_error(DWORD error) {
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

// Opens NAME with ACCESS and SHARING, a reparse point itself and not what
// it points to, and keeps it only when it is an ordinary file, which
// INFORMATION then describes; found_trouble says why not.
RESULT open_file(const char* name, DWORD access, DWORD sharing, FILE_HANDLE* file,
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
FILE_TROUBLE update_refusal(const BY_HANDLE_FILE_INFORMATION& information, const find_details& found) {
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

// True when the file opened, as INFORMATION describes it, is still the one
// the listing found: its size and last write time as listed (a listing
// gives no file's index to compare).
bool is_as_listed(const BY_HANDLE_FILE_INFORMATION& information, const find_details& found) {
    return information.nFileSizeHigh == found.size_high &&
           information.nFileSizeLow == found.size_low &&
           information.ftLastWriteTime.dwLowDateTime == found.written.dwLowDateTime &&
           information.ftLastWriteTime.dwHighDateTime == found.written.dwHighDateTime;
}

// True when the file opened, as INFORMATION describes it, is a file of its
// own (one link, not the table) and still the one the listing found.
bool is_the_member_found(const BY_HANDLE_FILE_INFORMATION& information, const find_details& found) {
    int refusal = update_refusal(information, found);
    bool own = refusal != TROUBLE_THE_TABLE && refusal != TROUBLE_SECOND_NAME;
    return own && is_as_listed(information, found);
}

// Opens the entry that the search reported in FOUND, unless it is one of
// two files of one DOS name or has, as listed or as it is now, one of the
// attributes REFUSED.  For an update (OWN_FILE) the attributes are also
// looked at before the open, and the file opened is kept only when it is
// still that very file and a file of its own; for a read, the open file's
// own attributes are looked at, in the open's one look at the file, which
// must find it as listed.
// Once it has opened the file for reading, FOUND_FILE_TROUBLE tells what
// an update would refuse in it; when it fails, why.
RESULT open_found(const FFBLK* found, DWORD refused, DWORD access, DWORD sharing, bool own_file,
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
    if ((entry->host.attributes & refused) != 0) {
        found_trouble = TROUBLE_NOT_PLAIN_FILE;   // never here for a read: never listed
        return OP_FAILED;
    }
    const char* name = in_search_folder(entry->host_name);
    if (own_file) {
        const wchar_t* wide = windows_name_of(name);
        DWORD attributes =
            wide != nullptr ? KERNEL32(GetFileAttributesW)(wide) : INVALID_FILE_ATTRIBUTES;
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & refused) != 0) {
            return OP_FAILED;
        }
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (open_file(name, access, sharing, file, &information) != OP_OK) {
        return OP_FAILED;
    }
    if ((information.dwFileAttributes & refused) != 0 ||
        (own_file && !is_the_member_found(information, entry->host))) {
        found_trouble = TROUBLE_NOT_PLAIN_FILE;   // a folder, a link, a hidden or system file now
        KERNEL32(CloseHandle)(reinterpret_cast<HANDLE>(*file));
        return OP_FAILED;
    }
    if (!own_file && !is_as_listed(information, entry->host)) {
        found_trouble = TROUBLE_GONE;   // another file has taken its name, or it has changed
        KERNEL32(CloseHandle)(reinterpret_cast<HANDLE>(*file));
        return OP_FAILED;
    }
    found_trouble = update_refusal(information, entry->host);
    return OP_OK;
}

HANDLE handle_of(FILE_HANDLE file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

RESULT OPEN_FOR_READING(const char* name, FILE_HANDLE* file) {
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

RESULT READ_BYTE(FILE_HANDLE file, unsigned char* byte) {
    HANDLE handle = handle_of(file);
    if (handle != read_ahead_handle) {
        give_back_read_ahead();
        read_ahead_handle = handle;
    }
    if (handle == lost_position_handle) {
        return OP_FAILED;
    }
    if (read_ahead_used == read_ahead_length) {
        DWORD read = 0;
        if (!KERNEL32(ReadFile)(handle, read_ahead, sizeof read_ahead, &read, nullptr)) {
            return OP_FAILED;
        }
        if (read == 0) {
            return OP_END_OF_FILE;
        }
        read_ahead_used = 0;
        read_ahead_length = read;
    }
    *byte = read_ahead[read_ahead_used++];
    return OP_OK;
}

RESULT OPEN_FOUND_FOR_UPDATE(const char* /* name: the search's entry is used */, const FFBLK* found,
                             FILE_HANDLE* file) {
    // Checked here, as found and as it is now: Windows (and Wine run as
    // root) may let a read-only file be opened for writing.  No sharing:
    // nobody else may have the member open while it is stamped.
    return open_found(found, FILE_ATTRIBUTE_READONLY | NEVER_FOUND, GENERIC_READ | GENERIC_WRITE, 0,
                      true, file);
}

RESULT OPEN_FOUND_FOR_READING(const char* /* name: the search's entry is used */, const FFBLK* found,
                              FILE_HANDLE* file) {
    // Full sharing: a check never stands in the way of another program.
    return open_found(found, NEVER_FOUND, GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, file);
}

RESULT WRITE_BYTE(FILE_HANDLE file, unsigned char byte) {
    DWORD written = 0;
    return KERNEL32(WriteFile)(handle_of(file), &byte, 1, &written, nullptr) && written == 1
               ? OP_OK
               : OP_FAILED;
}

RESULT REWIND_FILE(FILE_HANDLE file) {
    if (handle_of(file) == read_ahead_handle) {
        forget_read_ahead();
    }
    return KERNEL32(SetFilePointer)(handle_of(file), 0, nullptr, FILE_BEGIN) == 0 ? OP_OK
                                                                                  : OP_FAILED;
}

RESULT TRUNCATE_FILE(FILE_HANDLE file) {
    return KERNEL32(SetEndOfFile)(handle_of(file)) ? OP_OK : OP_FAILED;
}

// Windows's full name of a folder ends with a backslash only at a drive's
// root ("C:\").
RESULT FOLDER_IN_FULL(const char* prefix, char* full, size_t size) {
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

RESULT COMMIT_FILE(FILE_HANDLE file) {
    return KERNEL32(FlushFileBuffers)(handle_of(file)) ? OP_OK : OP_FAILED;
}

RESULT CLOSE_FILE(FILE_HANDLE file) {
    if (handle_of(file) == read_ahead_handle) {
        forget_read_ahead();
    }
    if (handle_of(file) == lost_position_handle) {
        lost_position_handle = INVALID_HANDLE_VALUE;
    }
    return KERNEL32(CloseHandle)(handle_of(file)) ? OP_OK : OP_FAILED;
}

FILE_TROUBLE FOUND_FILE_TROUBLE() { return found_trouble; }
