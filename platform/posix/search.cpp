// The directory search, DOS's way: only regular files with valid 8.3 names,
// in DOS's upper-case spelling, sorted, so a run's report does not depend
// on the file system; made in the folder in hand, opened once.
#include <fcntl.h>
#if __has_include(<sys/vfs.h>)
#include <sys/statvfs.h>
#include <sys/vfs.h>
#define HAVE_FILE_SYSTEM_TYPE 1
#else
#define HAVE_FILE_SYSTEM_TYPE 0
#endif

#include "posix_layer.h"

using namespace posix_layer;

namespace posix_layer {

// The searches in progress, one for each record, made in the folder in
// hand, so the member stamp opens the very entry that the search
// reported.  A search for one name reads the folder too: every spelling
// of the name is found, so that two of them are seen as two.
search_records searches;
int search_directory_fd = -1;

void end_searches() { searches.end_all(); }

// The families of the tables last looked at by reading the folder
// (kept_families.h): the table's open and the members' search of each
// take their entries from them.
KEPT_FAMILIES<listed_entry> families;

// The folder in hand, opened once by the name it was given, until a name
// in another folder takes its place (the restore's listing, a block of
// another folder): the table's search, its read, the members' search and
// every member are opened relative to it, so a folder renamed or swapped
// for a link meanwhile redirects nothing.
int folder_fd = -1;
char folder_name[PATH_MAX];

// The folder's device, and what its file system tells of it.
// Whether its listing's numbers (d_ino) are its files' own, so that a file
// opened can be told from the listing's entry alone: they are not on a
// file system that merges others (overlay, aufs) or that FUSE serves,
// whose listing may give numbers of its own making, nor on FAT, exFAT or
// SMB, whose Linux drivers make one up for a file not yet looked at; there
// each match is looked at (fstatat) as it is listed.  Whether it is
// mounted read-only.  And whether the kernel applies the mode bits itself,
// as on the local file systems named here (no server's rules, as NFS's or
// SMB's): there a file's owner may write it exactly when the owner's write
// bit is set (an ACL's owner entry is that bit).  Where the system cannot
// tell the file system, none of these is taken.
dev_t folder_device = 0;
bool folder_numbers_are_own = false;
bool folder_is_read_only = false;
bool folder_access_by_mode_bits = false;

void note_file_system(int fd) {
    folder_numbers_are_own = false;
    folder_is_read_only = false;
    folder_access_by_mode_bits = false;
#if HAVE_FILE_SYSTEM_TYPE
    enum : unsigned long {
        OVERLAY_MAGIC = 0x794c7630,
        AUFS_MAGIC = 0x61756673,
        FUSE_MAGIC = 0x65735546,
        FAT_MAGIC = 0x4d44,   // msdos and vfat
        EXFAT_MAGIC = 0x2011BAB0,
        CIFS_MAGIC = 0xFF534D42,
        SMB2_MAGIC = 0xFE534D42,
        EXT_MAGIC = 0xef53,   // ext2, ext3 and ext4
        XFS_MAGIC = 0x58465342,
        BTRFS_MAGIC = 0x9123683e,
        TMPFS_MAGIC = 0x01021994,
        F2FS_MAGIC = 0xf2f52010,
    };
    struct statfs file_system;
    if (fstatfs(fd, &file_system) != 0) {
        return;
    }
    unsigned long type = static_cast<unsigned long>(file_system.f_type);
    folder_numbers_are_own = type != OVERLAY_MAGIC && type != AUFS_MAGIC && type != FUSE_MAGIC &&
                             type != FAT_MAGIC && type != EXFAT_MAGIC && type != CIFS_MAGIC &&
                             type != SMB2_MAGIC;
    folder_is_read_only = (file_system.f_flags & ST_RDONLY) != 0;
    folder_access_by_mode_bits = type == EXT_MAGIC || type == XFS_MAGIC || type == BTRFS_MAGIC ||
                                 type == TMPFS_MAGIC || type == F2FS_MAGIC;
#else
    (void)fd;
#endif
}

// The open folder of NAME (what comes before its last component, or the
// current directory); -1 with errno set when it cannot be opened.
int folder_of(const char* name) {
    const char* last = LAST_COMPONENT_OF(name, TARGET_PREFIX_SEPARATORS);
    size_t length = static_cast<size_t>(last - name);
    if (length >= sizeof folder_name) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (folder_fd >= 0 && strlen(folder_name) == length && memcmp(folder_name, name, length) == 0) {
        return folder_fd;
    }
    // Every search is made in the one folder, and the kept families are
    // its own: another folder ends them.
    families.forget();
    end_searches();
    char directory[PATH_MAX];
    memcpy(directory, name, length);
    directory[length] = '\0';
    int fd = open(length == 0 ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    folder_device = status.st_dev;
    note_file_system(fd);
    if (folder_fd >= 0) {
        close(folder_fd);
    }
    folder_fd = fd;
    strcpy(folder_name, directory);
    return fd;
}

// A match looked at: its read-only attribute and its size, and no time or
// date, as a match taken from the listing: nothing above platform/ reads
// them on a hosted system, and the C library's time zones cost a static
// program some 8 KiB.
record_search::FILE_FOUND found_file(const char* dos_name, const char* host_name,
                                     const struct stat& status) {
    record_search::FILE_FOUND file = {};
    strcpy(file.dos_name, dos_name);
    strcpy(file.host_name, host_name);   // a valid 8.3 name, as DOS_NAME is
    bool read_only = (status.st_mode & ANY_WRITE_PERMISSION) == 0;
    file.attrib = static_cast<unsigned char>(FA_ARCH | (read_only ? FA_RDONLY : 0));
    file.size = static_cast<int32_t>(status.st_size < INT32_MAX ? status.st_size : INT32_MAX);
    file.host = {status.st_dev, status.st_ino, status.st_mode};
    return file;
}

// A match taken from the listing without a look: no attribute but the
// archive bit, no time, date or size (nothing above platform/ reads them
// on a hosted system); its number is the listing's, which the open compares.
record_search::FILE_FOUND listed_file(const char* dos_name, const char* host_name,
                                      const listed_entry& listed) {
    record_search::FILE_FOUND file = {};
    strcpy(file.dos_name, dos_name);
    strcpy(file.host_name, host_name);   // a valid 8.3 name, as DOS_NAME is
    file.attrib = FA_ARCH;
    file.host = {folder_device, listed.inode, 0};
    return file;
}

enum ADDED { NOT_ADDED, ADDED_TO_LIST, NO_MEMORY_LEFT, NOT_READ };

// Adds to SEARCH the entry HOST_NAME of the search's folder, whose valid
// 8.3 name is DOS_NAME and of which the listing told LISTED, when it is a
// regular file whose name matches the search's template.  Where the
// listing's numbers and types are the files' own, they are taken as they
// stand; elsewhere, and for an entry of a type the listing does not tell,
// the entry is looked at.
ADDED add_if_found(record_search& search, const char* host_name, const char* dos_name,
                   const listed_entry& listed) {
    struct stat status;
    if (!MATCHES_TEMPLATE(search.state.search_template, dos_name)) {
        return NOT_ADDED;
    }
    if (folder_numbers_are_own && listed.type == DT_REG) {
        return search.add(listed_file(dos_name, host_name, listed)) ? ADDED_TO_LIST
                                                                    : NO_MEMORY_LEFT;
    }
    if (folder_numbers_are_own && listed.type != DT_UNKNOWN) {
        return NOT_ADDED;   // directories, links, FIFOs, sockets and devices are not found
    }
    if (fstatat(search_directory_fd, host_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? NOT_ADDED : NOT_READ;   // gone since it was listed, or unreadable
    }
    if (!S_ISREG(status.st_mode)) {
        return NOT_ADDED;   // directories, links, FIFOs, sockets and devices are not found
    }
    return search.add(found_file(dos_name, host_name, status)) ? ADDED_TO_LIST : NO_MEMORY_LEFT;
}

// Keeps in SEARCH the entry of its folder that has no 8.3 name when it is
// a regular file whose name matches the search's template in any letter
// case, so that a survey can name what it passed over; false when there
// was no memory for it.
bool pass_over_if_matching(record_search& search, const struct dirent& entry) {
    if (!LONG_NAME_MATCHES_TEMPLATE(search.state.search_template, entry.d_name)) {
        return true;
    }
    struct stat status;
    bool regular = entry.d_type == DT_REG ||
                   (entry.d_type == DT_UNKNOWN &&
                    fstatat(search_directory_fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(status.st_mode));
    return !regular || search.pass_over(entry.d_name);
}

// The search's answer when adding its matches met TROUBLE, after a listing
// that was, or was not, READ_TO_END.
RESULT search_result(ADDED trouble, bool read_to_end) {
    if (trouble == NO_MEMORY_LEFT) {
        return OP_OUT_OF_MEMORY;
    }
    return read_to_end && trouble == NOT_ADDED ? OP_OK : OP_FAILED;
}

// Adds to SEARCH every match: from the kept families when they hold them
// all, else from one read of the search's folder, which keeps for the
// searches after it the families of a table name without wildcards and of
// the other search's tables, or, for a table name with wildcards, those of
// the tables it finds.  OP_OK when it went well (the matches, if
// any, are in the list), or the search's error.
RESULT list_matches(record_search& search) {
    ADDED trouble = NOT_ADDED;
    auto add = [&](const char* host_name, const char* dos_name, const listed_entry& listed) {
        if (trouble == NOT_ADDED) {
            ADDED added = add_if_found(search, host_name, dos_name, listed);
            trouble = added == ADDED_TO_LIST ? NOT_ADDED : added;
        }
    };
    const char* search_template = search.state.search_template;
    if (families.answers(search_template)) {
        families.for_each_entry(search_template,
                                [&](const char* host_name, const listed_entry& listed) {
                                    char dos_name[DOS_NAME_SIZE];
                                    if (TO_DOS_NAME(host_name, dos_name)) {   // as every kept name is
                                        add(host_name, dos_name, listed);
                                    }
                                });
        return search_result(trouble, true);
    }
    bool read_to_end = false;
    bool listing_had_memory = true;
    auto read_folder = [&](bool one_family, bool& fits) {
        auto take_entry = [&](const struct dirent& entry) {
            char dos_name[DOS_NAME_SIZE];
            if (!TO_DOS_NAME(entry.d_name, dos_name)) {
                // Only valid 8.3 names are kept or found; a search for tables
                // with wildcards tells of the others that it passes over.
                fits = fits && (one_family || pass_over_if_matching(search, entry));
                return;
            }
            listed_entry listed = {entry.d_ino, entry.d_type};
            fits = fits && families.keep_if_wanted(entry.d_name, dos_name, listed);
            add(entry.d_name, dos_name, listed);
        };
        read_to_end = fits && for_each_name(search_directory_fd, take_entry);
        // Memory refused to the listing itself (its DIR, its reads) is
        // memory refused, as it is to the list of matches.
        listing_had_memory = read_to_end || !fits || errno != ENOMEM;
        return read_to_end;
    };
    bool fits = KEEP_FAMILIES_WHILE_READING(families, searches, search, search_template,
                                            read_folder);
    fits = fits && listing_had_memory;
    return fits ? search_result(trouble, read_to_end) : OP_OUT_OF_MEMORY;
}

}  // namespace posix_layer

// This layer serves the attribute NORMAL_FILES (0) alone, the only one
// the program asks for; the builds without NDEBUG stop at any other.
RESULT FINDFIRST(const char* pattern, FFBLK* ffblk, int attrib) {
    assert(attrib == NORMAL_FILES && "a search for normal files only");
    (void)attrib;
    char search_template[DOS_TEMPLATE_SIZE];
    const char* last = LAST_COMPONENT_OF(pattern, TARGET_PREFIX_SEPARATORS);
    if (!MAKE_SEARCH_TEMPLATE(last, search_template)) {
        return searches.start(ffblk) != nullptr ? OP_NO_MORE_NAMES : OP_FAILED;
    }
    search_directory_fd = folder_of(pattern);   // before the search starts: it may end them all
    int folder_error = errno;
    auto* started = searches.start(ffblk);
    if (started == nullptr) {
        return OP_FAILED;
    }
    auto& search = *started;
    memcpy(search.state.search_template, search_template, DOS_TEMPLATE_SIZE);
    if (search_directory_fd < 0) {
        // A folder that is not there has no names, as on DOS; one that is
        // there and cannot be read is a failed search.
        if (folder_error == ENOMEM) {
            return OP_OUT_OF_MEMORY;
        }
        return folder_error == ENOENT || folder_error == ENOTDIR ? OP_NO_MORE_NAMES : OP_FAILED;
    }
    RESULT listed = list_matches(search);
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
