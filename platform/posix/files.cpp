// The files: the table's and the listing's read, a member's opens for the
// stamp, the check and the restore, and the folder named in full.  Opens
// never follow a symbolic link, never block, and touch only regular files;
// a member's open takes the very entry that the search reported, and the
// stamp's only when it is still a file of its own.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>

#include "posix_layer.h"

using namespace posix_layer;

namespace {

const int OPEN_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// What READ_BYTE has read ahead of one open file (the table's first 47
// bytes come in one read), and which file that is.  The restore reads its
// listing beside the table and the members: a read of another file first
// gives back to the file in hand what was read ahead and not used, and a
// file whose bytes could not be given back reads no more.
unsigned char read_ahead[512];
size_t read_ahead_used = 0;
size_t read_ahead_length = 0;
int read_ahead_fd = -1;
int lost_position_fd = -1;

void forget_read_ahead() {
    read_ahead_used = 0;
    read_ahead_length = 0;
    read_ahead_fd = -1;
}

void give_back_read_ahead() {
    off_t unused = static_cast<off_t>(read_ahead_length - read_ahead_used);
    if (read_ahead_fd >= 0 && unused > 0 && lseek(read_ahead_fd, -unused, SEEK_CUR) < 0) {
        lost_position_fd = read_ahead_fd;
    }
    forget_read_ahead();
}

// The one entry of the directory that has NAME's DOS name, in any letter
// case, in CHOSEN (its caller looks only once NAME itself was not there);
// false when there is none or more than one, or the directory could not
// be read to its end.
bool entry_named(int directory_fd, const char* name, char chosen[NAME_MAX + 1]) {
    int matches = 0;
    auto visit = [&](const char* host_name) {
        if (SAME_DOS_SPELLING(host_name, name) && strlen(host_name) <= NAME_MAX) {
            ++matches;
            strcpy(chosen, host_name);
        }
    };
    // The table's search has read the folder just before, when the name was
    // not there in this spelling: its kept family holds every other spelling.
    char name_template[DOS_TEMPLATE_SIZE];
    if (directory_fd == folder_fd && MAKE_SEARCH_TEMPLATE(name, name_template) &&
        families.answers(name_template)) {
        families.for_each_name(name_template, visit);
        return matches == 1;
    }
    bool read_to_end = for_each_name(directory_fd,
                                     [&](const struct dirent& entry) { visit(entry.d_name); });
    return read_to_end && matches == 1;
}

// The table, as OPEN_FOR_READING opened it: no member may be the same file.
identity table_file = {};

// The status of the file that open_found opened last.
struct stat opened_status;

// True when FD is still the regular file FOUND; false, with the reason in
// TROUBLE, when it is not.
bool is_unchanged_regular_file(int fd, const identity& found, FILE_TROUBLE* trouble) {
    struct stat& now = opened_status;
    if (fstat(fd, &now) != 0) {
        *trouble = TROUBLE_READ_ERROR;
        return false;
    }
    if (!S_ISREG(now.st_mode)) {
        *trouble = TROUBLE_NOT_PLAIN_FILE;
        return false;
    }
    if (now.st_dev != found.device || now.st_ino != found.inode) {
        *trouble = TROUBLE_GONE;   // another file has taken its name
        return false;
    }
    return true;
}

// The check's word for an open that failed with ERROR.
FILE_TROUBLE trouble_of_error(int error) {
    switch (error) {
    case ENOENT:
        return TROUBLE_GONE;
    case EACCES:
    case EPERM:
        return TROUBLE_NO_PERMISSION;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
        return TROUBLE_IN_USE;
    case ELOOP:
    case ENXIO:
    case ENODEV:
    case EISDIR:
        return TROUBLE_NOT_PLAIN_FILE;   // a link, a socket or device, a folder
    default:
        return TROUBLE_READ_ERROR;
    }
}

// True for a lock refused because the file system keeps no locks (NFS
// without its lock service, some FUSE and SMB mounts): there no other
// program can hold one either.
bool keeps_no_locks(int error) { return error == ENOLCK || error == EOPNOTSUPP; }

// Locks held by another process, of either kind, mean the file is in use.
bool lock_for_update(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && !keeps_no_locks(errno)) {
        return false;
    }
    struct flock whole_file = {};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &whole_file) == 0 || keeps_no_locks(errno);
}

// Why open_found failed last (FOUND_FILE_TROUBLE).
FILE_TROUBLE found_trouble = TROUBLE_NONE;

// Opens the entry that the search reported in FOUND, with FLAGS, when it is
// still the regular file that was found and the only one of its DOS name.
int open_found(const FFBLK* found, int flags) {
    const auto* entry = searches.described_by(found);
    found_trouble = TROUBLE_NONE;
    if (entry == nullptr) {
        return -1;
    }
    if (searches.shares_dos_name(found)) {
        found_trouble = TROUBLE_TWO_FILES;
        return -1;
    }
    int fd = openat(search_directory_fd, entry->host_name, flags | OPEN_FLAGS);
    if (fd < 0) {
        found_trouble = trouble_of_error(errno);
    } else if (!is_unchanged_regular_file(fd, entry->host, &found_trouble)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

RESULT OPEN_FOR_READING(const char* name, FILE_HANDLE* file) {
    if (!NAMES_ONE_FILE(name)) {
        return OP_FAILED;
    }
    const char* last = LAST_COMPONENT_OF(name, TARGET_PREFIX_SEPARATORS);
    int directory_fd = folder_of(name);
    if (directory_fd < 0) {
        return OP_FAILED;
    }
    int flags = O_RDONLY | OPEN_FLAGS;
    int fd = openat(directory_fd, last, flags);
    char entry[NAME_MAX + 1];
    if (fd < 0 && errno == ENOENT && entry_named(directory_fd, last, entry)) {
        fd = openat(directory_fd, entry, flags);
    }
    struct stat status;
    if (fd < 0) {
        return OP_FAILED;
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return OP_FAILED;
    }
    table_file = {status.st_dev, status.st_ino, status.st_mode};
    *file = fd;
    return OP_OK;
}

RESULT READ_BYTE(FILE_HANDLE file, unsigned char* byte) {
    int fd = static_cast<int>(file);
    if (fd != read_ahead_fd) {
        give_back_read_ahead();
        read_ahead_fd = fd;
    }
    if (fd == lost_position_fd) {
        return OP_FAILED;
    }
    while (read_ahead_used == read_ahead_length) {
        ssize_t n = read(fd, read_ahead, sizeof read_ahead);
        if (n == 0) {
            return OP_END_OF_FILE;
        }
        if (n < 0 && errno != EINTR) {
            return OP_FAILED;
        }
        if (n > 0) {
            read_ahead_used = 0;
            read_ahead_length = static_cast<size_t>(n);
        }
    }
    *byte = read_ahead[read_ahead_used++];
    return OP_OK;
}

namespace {

// The mode of the match ENTRY as the search looked at it, or, for a match
// taken from the listing alone, as a look now finds it, while the entry is
// still the file listed: the stamp looks before it opens for writing.  0
// when it cannot be looked at or is no longer that regular file.
mode_t mode_before_update(const record_search::FILE_FOUND& entry) {
    if (entry.host.mode != 0) {
        return entry.host.mode;
    }
    struct stat status;
    if (fstatat(search_directory_fd, entry.host_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_dev != entry.host.device ||
        status.st_ino != entry.host.inode) {
        return 0;
    }
    return status.st_mode;
}

// Why OPEN_FOUND_FOR_UPDATE would refuse the file that open_found opened
// last, entry HOST_NAME, by the update's own tests: the table itself, a
// second name, no write permission bit (refused even for root), a
// read-only mount, or a file this user may not write.
FILE_TROUBLE update_refusal(const char* host_name) {
    const struct stat& status = opened_status;
    if (status.st_dev == table_file.device && status.st_ino == table_file.inode) {
        return TROUBLE_THE_TABLE;
    }
    if (status.st_nlink != 1) {
        return TROUBLE_SECOND_NAME;
    }
    if ((status.st_mode & ANY_WRITE_PERMISSION) == 0 || folder_is_read_only) {
        return TROUBLE_READ_ONLY;
    }
    // Where the file system applies the mode bits itself (search.cpp), the
    // owner's write bit is the owner's permission: nothing more is asked
    // for each file of a survey.  Any other case (another user's file, an
    // owner without that bit, whom root's privilege or a group may still
    // let write) is asked of the system.  An immutable or append-only file
    // is then refused by the repair's open alone.
    static const uid_t effective_user = geteuid();
    if (folder_access_by_mode_bits && status.st_uid == effective_user &&
        (status.st_mode & S_IWUSR) != 0) {
        return TROUBLE_NONE;
    }
    if (faccessat(search_directory_fd, host_name, W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS)) {
        return TROUBLE_READ_ONLY;
    }
    return TROUBLE_NONE;
}

}  // namespace

RESULT OPEN_FOUND_FOR_UPDATE(const char* /* name: the search's entry is used */, const FFBLK* found,
                             FILE_HANDLE* file) {
    const auto* entry = searches.described_by(found);
    if (entry == nullptr || (mode_before_update(*entry) & ANY_WRITE_PERMISSION) == 0) {
        return OP_FAILED;   // read-only stays read-only, also for root
    }
    int fd = open_found(found, O_RDWR);
    if (fd < 0) {
        return OP_FAILED;
    }
    // A file with a second name (the table's, or one outside the family,
    // such as a backup made by hard links) is not stamped: the byte would
    // change that other file too.
    struct stat status;
    if (fstat(fd, &status) != 0 || (status.st_mode & ANY_WRITE_PERMISSION) == 0 ||
        status.st_nlink != 1 ||
        (status.st_dev == table_file.device && status.st_ino == table_file.inode) ||
        !lock_for_update(fd)) {
        close(fd);
        return OP_FAILED;
    }
    *file = fd;
    return OP_OK;
}

RESULT OPEN_FOUND_FOR_READING(const char* /* name: the search's entry is used */, const FFBLK* found,
                              FILE_HANDLE* file) {
    int fd = open_found(found, O_RDONLY);
    if (fd < 0) {
        return OP_FAILED;
    }
    found_trouble = update_refusal(searches.described_by(found)->host_name);
    // Another file read ahead (the restore's listing, open beside a member)
    // gets its unread bytes back, so that its next read goes on from there.
    give_back_read_ahead();
    *file = fd;
    return OP_OK;
}

RESULT WRITE_BYTE(FILE_HANDLE file, unsigned char byte) {
    for (;;) {
        ssize_t n = write(static_cast<int>(file), &byte, 1);
        if (n == 1) {
            return OP_OK;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return OP_FAILED;
    }
}

RESULT REWIND_FILE(FILE_HANDLE file) {
    if (static_cast<int>(file) == read_ahead_fd) {
        forget_read_ahead();
    }
    return lseek(static_cast<int>(file), 0, SEEK_SET) == 0 ? OP_OK : OP_FAILED;
}

// The position is the descriptor's own after REWIND_FILE, which leaves
// nothing of the file read ahead.
RESULT TRUNCATE_FILE(FILE_HANDLE file) {
    int fd = static_cast<int>(file);
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0) {
        return OP_FAILED;
    }
    int result;
    do {
        result = ftruncate(fd, position);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? OP_OK : OP_FAILED;
}

RESULT FOLDER_IN_FULL(const char* prefix, char* full, size_t size) {
    char resolved[PATH_MAX];
    if (realpath(prefix[0] != '\0' ? prefix : ".", resolved) == nullptr ||
        strlen(resolved) >= size) {
        return OP_FAILED;
    }
    strcpy(full, resolved);
    return OP_OK;
}

RESULT COMMIT_FILE(FILE_HANDLE file) {
    int result;
    do {
        result = fdatasync(static_cast<int>(file));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? OP_OK : OP_FAILED;
}

RESULT CLOSE_FILE(FILE_HANDLE file) {
    if (static_cast<int>(file) == read_ahead_fd) {
        forget_read_ahead();
    }
    if (static_cast<int>(file) == lost_position_fd) {
        lost_position_fd = -1;
    }
    return close(static_cast<int>(file)) == 0 ? OP_OK : OP_FAILED;
}

FILE_TROUBLE FOUND_FILE_TROUBLE() { return found_trouble; }
