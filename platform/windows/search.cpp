// The directory search, DOS's way: the named folder listed once (or one
// name looked up), the same 8.3 filter and DOS template matching as the
// POSIX layer, no directories, hidden or system files or reparse points
// (links), and the matches sorted.
#include "windows_layer.h"

namespace windows_layer {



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

}  // namespace windows_layer

using namespace windows_layer;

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
