// The directory search, DOS's way: the named folder listed once, also for
// a name without wildcards, the same 8.3 filter and DOS template matching
// as the POSIX layer, no directories, hidden or system files or reparse
// points (links), and the matches sorted.
#include "windows_layer.h"

namespace windows_layer {

// The searches in progress, one for each record, and the one folder they
// are made in (with its backslash or colon).
search_records searches;
char search_folder[TARGET_PATH_MAX + 1];

// The families of the tables last looked at by reading the folder
// (kept_families.h), with what the listing told of each entry: the
// members' search of each takes them from here, without reading the
// folder again.
KEPT_FAMILIES<find_details> families;

// The search's folder followed by NAME, in a buffer that lives until the
// next call.
const char* in_search_folder(const char* name) {
    static char joined[TARGET_MEMBER_NAME_MAX + 1];
    strcpy(joined, search_folder);   // the split has checked that the two fit
    strcat(joined, name);
    return joined;
}

// The errors of a folder's listing that mean only that the folder is not
// there or holds no name, as DOS's search answers "no more files" for them.
bool is_no_such_name(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_NO_MORE_FILES || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_PATHNAME || error == ERROR_DIRECTORY ||
           error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH ||
           error == ERROR_BAD_NET_NAME;
}

find_details details_of(const WIN32_FIND_DATAW& entry) {
    return {entry.dwFileAttributes, entry.nFileSizeHigh, entry.nFileSizeLow,
            entry.ftLastWriteTime};
}

// The errors of a listing for which memory was refused, as for the list
// of matches.
bool is_no_memory(DWORD error) {
    return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
}

record_search::FILE_FOUND found_file(const char* dos_name, const char* host_name,
                                     const find_details& listed) {
    record_search::FILE_FOUND file = {};
    strcpy(file.dos_name, dos_name);
    strcpy(file.host_name, host_name);   // a valid 8.3 name, as DOS_NAME is
    FILETIME local;
    WORD dos_date = 0;
    WORD dos_time = 0;
    if (FileTimeToLocalFileTime(&listed.written, &local) &&
        FileTimeToDosDateTime(&local, &dos_date, &dos_time)) {
        file.date = dos_date;
        file.time = dos_time;
    }
    bool huge = listed.size_high != 0 || listed.size_low > INT32_MAX;
    file.size = huge ? INT32_MAX : static_cast<int32_t>(listed.size_low);
    file.attrib = static_cast<unsigned char>(
        ((listed.attributes & FILE_ATTRIBUTE_READONLY) ? FA_RDONLY : 0) |
        ((listed.attributes & FILE_ATTRIBUTE_ARCHIVE) ? FA_ARCH : 0));
    file.host = listed;
    return file;
}

// Adds to SEARCH the entries of its folder that are normal files whose
// valid 8.3 names match the template, read from one listing of the whole
// folder: OP_OK when it went well (the matches, if any, are in the
// list), or the search's error.  A folder that is not there adds nothing;
// a listing that fails is a failed search.  While it reads the folder, a
// listing for one table's names keeps the families of that table and of
// the other search's tables; one for the tables of a name with wildcards
// keeps those of the tables it finds.
RESULT list_matches(record_search& search, const char search_template[DOS_TEMPLATE_SIZE]) {
    WIN32_FIND_DATAW entry;
    const wchar_t* listed = windows_name_of(in_search_folder("*"));
    if (listed == nullptr) {
        return OP_FAILED;
    }
    DWORD error = ERROR_NO_MORE_FILES;
    bool read_to_end = false;
    auto read_folder = [&](bool one_family, bool& fits) {
        HANDLE listing = fits ? KERNEL32(FindFirstFileW)(listed, &entry) : INVALID_HANDLE_VALUE;
        if (listing == INVALID_HANDLE_VALUE) {
            error = fits ? GetLastError() : ERROR_NO_MORE_FILES;
            // A folder that is not there, or holds no name, is read to its end.
            read_to_end = fits && is_no_such_name(error);
            return read_to_end;
        }
        do {
            char host_name[MAX_PATH * 3];
            char dos_name[DOS_NAME_SIZE];
            if ((entry.dwFileAttributes & NEVER_FOUND) != 0 ||
                !utf8_of(entry.cFileName, host_name, sizeof host_name)) {
                continue;
            }
            if (!TO_DOS_NAME(host_name, dos_name)) {
                // Only valid 8.3 names are kept or found; a search for tables
                // with wildcards tells of the others that it passes over.
                fits = one_family || !LONG_NAME_MATCHES_TEMPLATE(search_template, host_name) ||
                       search.pass_over(host_name);
                continue;
            }
            find_details details = details_of(entry);
            fits = families.keep_if_wanted(host_name, dos_name, details);
            if (fits && MATCHES_TEMPLATE(search_template, dos_name)) {
                fits = search.add(found_file(dos_name, host_name, details));
            }
        } while (fits && KERNEL32(FindNextFileW)(listing, &entry));
        error = fits ? GetLastError() : ERROR_NO_MORE_FILES;
        KERNEL32(FindClose)(listing);
        read_to_end = error == ERROR_NO_MORE_FILES;
        return read_to_end;
    };
    bool fits = KEEP_FAMILIES_WHILE_READING(families, searches, search, search_template,
                                            read_folder);
    if (!fits || is_no_memory(error)) {
        return OP_OUT_OF_MEMORY;
    }
    return read_to_end ? OP_OK : OP_FAILED;
}

// Adds to SEARCH the matches of its one table's kept family, as the
// listing that kept it told of them.
RESULT list_kept_matches(record_search& search, const char search_template[DOS_TEMPLATE_SIZE]) {
    bool fits = true;
    families.for_each_entry(search_template, [&](const char* host_name, const find_details& listed) {
        char dos_name[DOS_NAME_SIZE];
        if (fits && TO_DOS_NAME(host_name, dos_name) &&   // as every kept name is
            MATCHES_TEMPLATE(search_template, dos_name)) {
            fits = search.add(found_file(dos_name, host_name, listed));
        }
    });
    return fits ? OP_OK : OP_OUT_OF_MEMORY;
}

// Starts a search in FFBLK in the folder of PATTERN, whose last component
// is LAST: a search in another folder ends the others and forgets the
// kept families.  Null for a third record (searches.h).
record_search* start_search(const char* pattern, const char* last, FFBLK* ffblk) {
    size_t folder_length = static_cast<size_t>(last - pattern);
    if (strlen(search_folder) != folder_length ||
        memcmp(search_folder, pattern, folder_length) != 0) {
        searches.end_all();
        families.forget();
        memcpy(search_folder, pattern, folder_length);
        search_folder[folder_length] = '\0';
    }
    return searches.start(ffblk);
}

}  // namespace windows_layer

using namespace windows_layer;

// This layer serves the attribute NORMAL_FILES (0) alone, the only one
// the program asks for; the builds without NDEBUG stop at any other.
RESULT FINDFIRST(const char* pattern, FFBLK* ffblk, int attrib) {
    assert(attrib == NORMAL_FILES && "a search for normal files only");
    (void)attrib;
    char search_template[DOS_TEMPLATE_SIZE];
    const char* last = LAST_COMPONENT_OF(pattern, TARGET_PREFIX_SEPARATORS);
    if (IS_REFUSED_NAME(pattern) || !MAKE_SEARCH_TEMPLATE(last, search_template)) {
        return searches.start(ffblk) != nullptr ? OP_NO_MORE_NAMES : OP_FAILED;
    }
    auto* started = start_search(pattern, last, ffblk);
    if (started == nullptr) {
        return OP_FAILED;
    }
    auto& search = *started;
    // A name without wildcards is found by reading the folder too, not by
    // a look-up of the name: in a case-sensitive folder the look-up would
    // find one of two files that DOS's rule takes for one name.
    RESULT listed = families.answers(search_template) ? list_kept_matches(search, search_template)
                                                   : list_matches(search, search_template);
    return listed != OP_OK ? listed : search.first(ffblk);
}

RESULT FINDNEXT(FFBLK* ffblk) {
    auto* search = searches.of(ffblk);
    return search == nullptr ? OP_NO_MORE_NAMES : search->next(ffblk);
}

const char* FOUND_SPELLING(const FFBLK* found) { return searches.spelling(found); }

bool FOUND_HAS_TWIN(const FFBLK* found) { return searches.shares_dos_name(found); }

const char* PASSED_OVER(const FFBLK* found, unsigned long n) {
    return searches.passed_over(found, n);
}
