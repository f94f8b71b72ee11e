// The directory search, DOS's way: only regular files with valid 8.3 names,
// in DOS's upper-case spelling, sorted, so a run's report does not depend
// on the file system; made in the run's folder, opened once.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>

#include "posix_layer.h"

using namespace posix_layer;

namespace posix_layer {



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

// True when PATTERN_TEMPLATE's table name holds no wildcard: its matches
// are of one family.
bool names_one_family(const char pattern_template[DOS_TEMPLATE_SIZE]) {
    return memchr(pattern_template, '?', DOS_NAME_FIELD) == nullptr;
}

// True when the kept family holds every entry that PATTERN_TEMPLATE can
// match: its table name is the family's and holds no wildcard.
bool family_answers(const char pattern_template[DOS_TEMPLATE_SIZE]) {
    return family_kept && names_one_family(pattern_template) &&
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
    bool keeping = names_one_family(search_template);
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

}  // namespace posix_layer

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
