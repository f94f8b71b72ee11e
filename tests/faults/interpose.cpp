// A test-only library, preloaded into the real program, that makes one
// fault happen to one named file, so the fault tests can show what the
// program does about it.
//
//   KORVAL_FAULT=open:NAME:delete        NAME vanishes just before it is opened
//   KORVAL_FAULT=open:NAME:symlink=PATH  NAME becomes a link to PATH just before
//   KORVAL_FAULT=open:NAME:fifo          NAME becomes a FIFO just before
//   KORVAL_FAULT=open:NAME:replace       NAME becomes another file just before
//   KORVAL_FAULT=open:NAME:respell=A,B   NAME is spelled A and B instead (two
//                                        names of its file) just before
//   KORVAL_FAULT=open:NAME:hardlink=PATH NAME becomes a second name of PATH
//                                        just before
//   KORVAL_FAULT=open:NAME:ERRNO         every open of NAME fails (EACCES,
//                                        EBUSY, EIO, ENOMEM); NAME "." is
//                                        the current folder, opened to be read
//   KORVAL_FAULT=open-for-writing:*:abort  any open for writing, of any file
//                                        outside /dev, ends the program
//                                        at once with status 99
//   KORVAL_FAULT=read:NAME:ERRNO         reading from NAME fails (EIO)
//   KORVAL_FAULT=read:NAME:SIGTERM       the program gets SIGTERM (or SIGINT,
//                                        SIGHUP) just before NAME is read
//   KORVAL_FAULT=realloc:*:N             realloc succeeds N times, then
//                                        fails with ENOMEM (not in a
//                                        build with AddressSanitizer)
//   KORVAL_FAULT=write:NAME:ERRNO        writing to NAME fails (ENOSPC, EIO)
//   KORVAL_FAULT=write:NAME:hold         writing to NAME makes NAME.held, then
//                                        waits a second before it writes
//   KORVAL_FAULT=write:NAME:hold-until-released  the same, but it waits
//                                        until NAME.held is gone (a minute
//                                        at most)
//   KORVAL_FAULT=flock:*:ERRNO           every flock fails (ENOLCK, EOPNOTSUPP, EIO)
//   KORVAL_FAULT=fcntl:*:ERRNO           every fcntl lock fails the same way
//   KORVAL_FAULT=readdir:*:ERRNO         reading any folder fails (EIO, ENOMEM) at its
//                                        first entry other than . and ..
//   KORVAL_FAULT=fdopendir:*:ERRNO       starting any folder's listing fails
//                                        (ENOMEM)
//   KORVAL_FAULT=fstatat:NAME:ERRNO      looking at NAME in its folder fails
//                                        (EIO, EACCES)
//   KORVAL_FAULT=faccessat:NAME:ERRNO    asking whether NAME may be written
//                                        fails (EACCES), as for a file an ACL
//                                        or a server's rule keeps from this user
//   KORVAL_FAULT=owner:NAME:ERRNO        NAME belongs to another user (fstat
//                                        says so) who keeps it from this one:
//                                        asking whether it may be written
//                                        fails (EACCES)
//   KORVAL_FAULT=fdatasync:NAME:ERRNO    flushing NAME fails
//   KORVAL_FAULT=lseek:NAME:ERRNO        moving in NAME fails
//   KORVAL_FAULT=ftruncate:NAME:ERRNO    cutting NAME short fails (EIO, EPERM)
//   KORVAL_FAULT=close:NAME:ERRNO        closing NAME fails (after it is closed)
//   KORVAL_FAULT=close:NAME:swap-folder=PATH  just after NAME is closed, its
//                                        folder F is renamed F.was and F
//                                        becomes a link to PATH
//   KORVAL_FAULT=close:NAME:rename=OTHER just after NAME is closed, it is
//                                        renamed OTHER in its folder, over
//                                        the file OTHER was, once
//
// NAME is compared with the last component of the name opened, or of the
// file an fd refers to.  Each open fault but an error happens once.
//
//   KORVAL_FAULT=countdown:MODE:N        the Nth call of those above that can
//                                        fail, or of fstat and dup, fails (MODE "hard": with a disk
//                                        error; "eintr": read, write and
//                                        fdatasync with EINTR; "short": read
//                                        and write do half of their count,
//                                        none of one byte); the count and
//                                        the call go to KORVAL_COUNT_LOG
//
//   KORVAL_LISTING_LOG=PATH              each reading of a folder (opendir,
//                                        fdopendir) adds a line to PATH
//
//   KORVAL_FILE_SYSTEM=overlay           every file system is an overlay (fstatfs
//                                        says so) whose listings give numbers
//                                        (d_ino) that are not the files' own
//   KORVAL_FILE_SYSTEM=vfat, =exfat,     the same for Linux's FAT, exFAT, CIFS
//     =cifs, =smb                        and SMB drivers, whose listings make
//                                        up a number for a file not yet
//                                        looked at
//   KORVAL_FILE_SYSTEM=untyped           every listing gives each entry's
//                                        type as unknown (DT_UNKNOWN), as
//                                        some file systems do
//   KORVAL_FILE_SYSTEM=nfs               every file system is NFS (fstatfs says
//                                        so), whose server decides who may
//                                        write a file
//   KORVAL_FILE_SYSTEM=read-only         every file system is mounted
//                                        read-only (fstatfs says so)
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

struct FAULT {
    std::string operation;
    std::string name;
    std::string action;
    bool done = false;
};

FAULT& fault() {
    static FAULT f = [] {
        FAULT parsed;
        const char* setting = getenv("KORVAL_FAULT");
        if (setting != nullptr) {
            std::string s = setting;
            size_t first = s.find(':');
            size_t second = s.find(':', first + 1);
            if (first != std::string::npos && second != std::string::npos) {
                parsed.operation = s.substr(0, first);
                parsed.name = s.substr(first + 1, second - first - 1);
                parsed.action = s.substr(second + 1);
            }
        }
        return parsed;
    }();
    return f;
}

std::string last_component(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string path_of_fd(int fd) {
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0) {
        return std::string();
    }
    target[n] = '\0';
    return target;
}

std::string path_at(int dirfd, const char* name) {
    if (name[0] == '/' || dirfd == AT_FDCWD) {
        return name;
    }
    return path_of_fd(dirfd) + "/" + name;
}

int errno_named(const std::string& name) {
    if (name == "ENOSPC") return ENOSPC;
    if (name == "EIO") return EIO;
    if (name == "EACCES") return EACCES;
    if (name == "EDQUOT") return EDQUOT;
    if (name == "ENOLCK") return ENOLCK;
    if (name == "EOPNOTSUPP") return EOPNOTSUPP;
    if (name == "EPERM") return EPERM;
    if (name == "EBUSY") return EBUSY;
    if (name == "ENOMEM") return ENOMEM;
    return EIO;
}

// The signal NAME names (SIGTERM, SIGINT, SIGHUP), or 0.
int signal_named(const std::string& name) {
    if (name == "SIGTERM") return SIGTERM;
    if (name == "SIGINT") return SIGINT;
    if (name == "SIGHUP") return SIGHUP;
    return 0;
}

// Makes PATH.held, so that the test knows the write has begun, then waits
// a second, whatever signals come meanwhile.
void hold_for_a_second(const std::string& path) {
    int marker = ::open((path + ".held").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0) {
        ::close(marker);
    }
    struct timespec left = {1, 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Makes PATH.held, then waits until the test removes it (a minute at
// most), so that the test changes what it must while the write waits,
// however slowly either side runs.
void hold_until_released(const std::string& path) {
    std::string marker_name = path + ".held";
    int marker = ::open(marker_name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker < 0) {
        return;
    }
    ::close(marker);
    for (int tenths = 0; tenths < 600 && access(marker_name.c_str(), F_OK) == 0; ++tenths) {
        struct timespec tenth = {0, 100000000};
        nanosleep(&tenth, nullptr);
    }
}

bool is_faulty(const std::string& operation, const std::string& path) {
    const FAULT& f = fault();
    return f.operation == operation && last_component(path) == f.name;
}

// Does to the file what the open fault says, just before the real open.
void sabotage(const std::string& path) {
    FAULT& f = fault();
    if (f.done) {
        return;
    }
    f.done = true;
    if (f.action == "delete") {
        unlink(path.c_str());
    } else if (f.action.rfind("symlink=", 0) == 0) {
        unlink(path.c_str());
        symlink(f.action.substr(8).c_str(), path.c_str());
    } else if (f.action.rfind("hardlink=", 0) == 0) {
        unlink(path.c_str());
        link(f.action.substr(9).c_str(), path.c_str());
    } else if (f.action.rfind("respell=", 0) == 0) {
        // NAME goes, and its file takes the other spellings given, each in
        // the same folder: FIRST,SECOND.
        std::string folder = path.substr(0, path.rfind('/') + 1);
        std::string spellings = f.action.substr(8);
        size_t comma = spellings.find(',');
        std::string first = folder + spellings.substr(0, comma);
        link(path.c_str(), first.c_str());
        if (comma != std::string::npos) {
            link(path.c_str(), (folder + spellings.substr(comma + 1)).c_str());
        }
        unlink(path.c_str());
    } else if (f.action == "fifo") {
        unlink(path.c_str());
        mkfifo(path.c_str(), 0644);
    } else if (f.action == "replace") {
        std::string other = path + ".other";
        FILE* file = fopen(other.c_str(), "wb");
        if (file != nullptr) {
            fputs("another file", file);
            fclose(file);
        }
        rename(other.c_str(), path.c_str());
    }
}

// FOLDER is renamed FOLDER.was, and becomes a link to TARGET, once.
void swap_folder(const std::string& folder, const std::string& target) {
    FAULT& f = fault();
    if (!f.done) {
        f.done = true;
        rename(folder.c_str(), (folder + ".was").c_str());
        symlink(target.c_str(), folder.c_str());
    }
}

// FROM is renamed TO (over what TO was), once.
void rename_once(const std::string& from, const std::string& to) {
    FAULT& f = fault();
    if (!f.done) {
        f.done = true;
        rename(from.c_str(), to.c_str());
    }
}

template <typename FUNCTION>
FUNCTION real(const char* name) {
    return reinterpret_cast<FUNCTION>(dlsym(RTLD_NEXT, name));
}

// Writes TEXT to the log file PATH (MODE: O_APPEND or O_TRUNC) through the
// real calls, so that the log is neither counted nor faulted.
void write_log(const char* path, int mode, const char* text, size_t length) {
    using OPEN = int (*)(const char*, int, ...);
    using WRITE = ssize_t (*)(int, const void*, size_t);
    using CLOSE = int (*)(int);
    static OPEN real_open = real<OPEN>("open");
    static WRITE real_write = real<WRITE>("write");
    static CLOSE real_close = real<CLOSE>("close");
    int fd = real_open(path, O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0644);
    if (fd >= 0) {
        real_write(fd, text, length);
        real_close(fd);
    }
}

// The countdown: every call below that can fail counts, and the one
// numbered N fails with the errno that call gives for a disk error (EIO,
// EACCES for an open, ENOMEM for realloc); in the "eintr" mode only read,
// write and fdatasync count, and fail with EINTR, which the program must
// retry.  At the end the count and the call that failed go to
// KORVAL_COUNT_LOG.
// Plain data: it must outlive the static objects that exit destroys before
// write_count_log runs.
struct COUNTDOWN {
    long calls = 0;
    char failed[160] = "- -";   // the call, and the last component of its file
};

COUNTDOWN& countdown() {
    static COUNTDOWN c;
    return c;
}

// True (with errno set) when this call, on FILE (a path, or empty), is the
// one to fail.
bool countdown_fails(const char* call, int error, const std::string& file = std::string()) {
    const FAULT& f = fault();
    if (f.operation != "countdown") {
        return false;
    }
    bool eintr = f.name == "eintr";
    if (eintr && strcmp(call, "read") != 0 && strcmp(call, "write") != 0 &&
        strcmp(call, "fdatasync") != 0) {
        return false;
    }
    if (f.name == "short" && strcmp(call, "write") != 0 && strcmp(call, "read") != 0) {
        return false;
    }
    COUNTDOWN& c = countdown();
    if (++c.calls != strtol(f.action.c_str(), nullptr, 10)) {
        return false;
    }
    std::string name = last_component(file);
    snprintf(c.failed, sizeof c.failed, "%s %s", call, name.empty() ? "-" : name.c_str());
    errno = eintr ? EINTR : error;
    return true;
}

__attribute__((destructor)) void write_count_log() {
    const char* log = getenv("KORVAL_COUNT_LOG");
    if (log == nullptr || fault().operation != "countdown") {
        return;
    }
    char line[200];
    int length = snprintf(line, sizeof line, "%ld %s\n", countdown().calls, countdown().failed);
    write_log(log, O_TRUNC, line, static_cast<size_t>(length));
}

// Ends the program when the fault forbids opening PATH with FLAGS.
void refuse_writing(const std::string& path, int flags) {
    const FAULT& f = fault();
    bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
    if (f.operation == "open-for-writing" && writing && path.rfind("/dev/", 0) != 0) {
        static const char message[] = "korval_faults: opened for writing\n";
        ::write(2, message, sizeof message - 1);
        _exit(99);
    }
}

int open_at(const char* symbol, int dirfd, const char* name, int flags, mode_t mode) {
    using OPENAT = int (*)(int, const char*, int, ...);
    static OPENAT real_openat = real<OPENAT>(symbol);
    std::string path = path_at(dirfd, name);
    refuse_writing(path, flags);
    if (is_faulty("open", path)) {
        if (fault().action[0] == 'E') {   // an error, at every open
            errno = errno_named(fault().action);
            return -1;
        }
        sabotage(path);
    }
    if (countdown_fails("open", EACCES, path)) {
        return -1;
    }
    return real_openat(dirfd, name, flags, mode);
}

int open_path(const char* symbol, const char* name, int flags, mode_t mode) {
    using OPEN = int (*)(const char*, int, ...);
    static OPEN real_open = real<OPEN>(symbol);
    refuse_writing(name, flags);
    if (is_faulty("open", name) && fault().action[0] == 'E') {
        errno = errno_named(fault().action);
        return -1;
    }
    if (countdown_fails("open", EACCES, name)) {
        return -1;
    }
    return real_open(name, flags, mode);
}

// The file system that KORVAL_FILE_SYSTEM models ("overlay", "vfat",
// "exfat", "cifs", "smb", "untyped", "nfs", "read-only"), or empty; and the
// types fstatfs gives for them.
const std::string& modelled_file_system() {
    static const std::string modelled = [] {
        const char* setting = getenv("KORVAL_FILE_SYSTEM");
        return std::string(setting != nullptr ? setting : "");
    }();
    return modelled;
}

struct MODELLED_TYPE {
    const char* name;
    long magic;
};
const MODELLED_TYPE MODELLED_TYPES[] = {
    {"overlay", 0x794c7630}, {"vfat", 0x4d44}, {"exfat", 0x2011BAB0},
    {"cifs", 0xFF534D42}, {"smb", 0xFE534D42}, {"nfs", 0x6969}};

// FILE_SYSTEM as the modelled file system's fstatfs gives it.
template <typename STATFS>
void model_file_system(STATFS* file_system) {
    const std::string& modelled = modelled_file_system();
    for (const MODELLED_TYPE& type : MODELLED_TYPES) {
        if (modelled == type.name) {
            file_system->f_type = type.magic;
        }
    }
    if (modelled == "read-only") {
        file_system->f_flags |= ST_RDONLY;
    }
}

// Whether the modelled file system's listing gives numbers of its own
// making (all the modelled types but NFS's).
bool modelled_numbers_not_own() {
    const std::string& modelled = modelled_file_system();
    for (const MODELLED_TYPE& type : MODELLED_TYPES) {
        if (modelled == type.name) {
            return modelled != "nfs";
        }
    }
    return false;
}

// The owner of the open file FD as the owner fault has it: another user
// than this one for the file it names.
template <typename STAT>
void model_owner(int fd, STAT* status) {
    if (fault().operation == "owner" && fd > 2 && is_faulty("owner", path_of_fd(fd))) {
        status->st_uid = geteuid() + 1;
    }
}

// Adds a line to the listing log, if there is one.
void log_listing() {
    const char* log = getenv("KORVAL_LISTING_LOG");
    if (log != nullptr) {
        write_log(log, O_APPEND, "listing\n", 8);
    }
}

}  // namespace

extern "C" {

DIR* opendir(const char* name) {
    using OPENDIR = DIR* (*)(const char*);
    static OPENDIR real_opendir = real<OPENDIR>("opendir");
    log_listing();
    return real_opendir(name);
}

DIR* fdopendir(int fd) {
    using FDOPENDIR = DIR* (*)(int);
    static FDOPENDIR real_fdopendir = real<FDOPENDIR>("fdopendir");
    log_listing();
    if (fault().operation == "fdopendir") {
        errno = errno_named(fault().action);
        return nullptr;
    }
    if (countdown_fails("fdopendir", ENOMEM)) {
        return nullptr;
    }
    return real_fdopendir(fd);
}

// The locks of any file fail with ERRNO, as a file system that keeps none
// refuses them (ENOLCK, EOPNOTSUPP).
// The look at an entry in the search (fstatat), at an open file (fstat),
// and the copy of the folder's descriptor for its listing (dup); each
// under both of glibc's names, for 32-bit and 64-bit file offsets.
bool fails_looking_at(int dirfd, const char* name) {
    std::string path = path_at(dirfd, name);
    if (is_faulty("fstatat", path)) {
        errno = errno_named(fault().action);
        return true;
    }
    return countdown_fails("fstatat", EIO, path);
}

int fstatat(int dirfd, const char* name, struct stat* status, int flags) {
    using FSTATAT = int (*)(int, const char*, struct stat*, int);
    static FSTATAT real_fstatat = real<FSTATAT>("fstatat");
    return fails_looking_at(dirfd, name) ? -1 : real_fstatat(dirfd, name, status, flags);
}

int fstatat64(int dirfd, const char* name, struct stat64* status, int flags) {
    using FSTATAT64 = int (*)(int, const char*, struct stat64*, int);
    static FSTATAT64 real_fstatat64 = real<FSTATAT64>("fstatat64");
    return fails_looking_at(dirfd, name) ? -1 : real_fstatat64(dirfd, name, status, flags);
}

bool fails_looking_at_open_file(int fd) {
    return countdown_fails("fstat", EIO, fd > 2 ? path_of_fd(fd) : std::string());
}

int fstat(int fd, struct stat* status) {
    using FSTAT = int (*)(int, struct stat*);
    static FSTAT real_fstat = real<FSTAT>("fstat");
    if (fails_looking_at_open_file(fd) || real_fstat(fd, status) != 0) {
        return -1;
    }
    model_owner(fd, status);
    return 0;
}

int fstat64(int fd, struct stat64* status) {
    using FSTAT64 = int (*)(int, struct stat64*);
    static FSTAT64 real_fstat64 = real<FSTAT64>("fstat64");
    if (fails_looking_at_open_file(fd) || real_fstat64(fd, status) != 0) {
        return -1;
    }
    model_owner(fd, status);
    return 0;
}

// Whether a file may be written: the faccessat and owner faults refuse it.
int faccessat(int dirfd, const char* name, int mode, int flags) {
    using FACCESSAT = int (*)(int, const char*, int, int);
    static FACCESSAT real_faccessat = real<FACCESSAT>("faccessat");
    std::string path = path_at(dirfd, name);
    if (is_faulty("faccessat", path) || is_faulty("owner", path)) {
        errno = errno_named(fault().action);
        return -1;
    }
    return real_faccessat(dirfd, name, mode, flags);
}

int dup(int fd) {
    using DUP = int (*)(int);
    static DUP real_dup = real<DUP>("dup");
    if (countdown_fails("dup", EMFILE)) {
        return -1;
    }
    return real_dup(fd);
}

int flock(int fd, int operation) {
    using FLOCK = int (*)(int, int);
    static FLOCK real_flock = real<FLOCK>("flock");
    if (fault().operation == "flock") {
        errno = errno_named(fault().action);
        return -1;
    }
    if (countdown_fails("flock", EWOULDBLOCK)) {   // another holds it
        return -1;
    }
    return real_flock(fd, operation);
}

int fcntl(int fd, int command, ...) {
    using FCNTL = int (*)(int, int, ...);
    static FCNTL real_fcntl = real<FCNTL>("fcntl");
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    bool is_lock = command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK;
    if (is_lock && fault().operation == "fcntl") {
        errno = errno_named(fault().action);
        return -1;
    }
    if (is_lock && countdown_fails("fcntl", EAGAIN)) {   // another holds it
        return -1;
    }
    return real_fcntl(fd, command, argument);
}

// Every reading of a folder fails with ERRNO (after the entries "." and
// "..", as a disk error met inside a folder would).  On the file system
// that KORVAL_FILE_SYSTEM models, each entry's number or type is changed
// as that file system's listing would give it.
struct dirent* readdir(DIR* listing) {
    using READDIR = struct dirent* (*)(DIR*);
    static READDIR real_readdir = real<READDIR>("readdir");
    const FAULT& f = fault();
    if (countdown_fails("readdir", EIO)) {
        return nullptr;
    }
    struct dirent* entry = real_readdir(listing);
    if (f.operation == "readdir" && entry != nullptr && strcmp(entry->d_name, ".") != 0 &&
        strcmp(entry->d_name, "..") != 0) {
        errno = errno_named(f.action);
        return nullptr;
    }
    if (entry != nullptr && modelled_numbers_not_own()) {
        entry->d_ino ^= 0x5a5a5;   // a number of the driver's making, never the file's
    } else if (entry != nullptr && modelled_file_system() == "untyped") {
        entry->d_type = DT_UNKNOWN;
    }
    return entry;
}

// The file system that KORVAL_FILE_SYSTEM models, as fstatfs gives it.
int fstatfs(int fd, struct statfs* file_system) {
    using FSTATFS = int (*)(int, struct statfs*);
    static FSTATFS real_fstatfs = real<FSTATFS>("fstatfs");
    int result = real_fstatfs(fd, file_system);
    if (result == 0) {
        model_file_system(file_system);
    }
    return result;
}

int fstatfs64(int fd, struct statfs64* file_system) {
    using FSTATFS64 = int (*)(int, struct statfs64*);
    static FSTATFS64 real_fstatfs64 = real<FSTATFS64>("fstatfs64");
    int result = real_fstatfs64(fd, file_system);
    if (result == 0) {
        model_file_system(file_system);
    }
    return result;
}

int openat(int dirfd, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return open_at("openat", dirfd, name, flags, mode);
}

int openat64(int dirfd, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return open_at("openat64", dirfd, name, flags, mode);
}

// What glibc's fortified headers call for an openat whose flags the
// compiler cannot see (never with O_CREAT, which needs a mode): the same.
int __openat_2(int dirfd, const char* name, int flags) {
    return open_at("openat", dirfd, name, flags, 0);
}

int open(const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return open_path("open", name, flags, mode);
}

int open64(const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return open_path("open64", name, flags, mode);
}

// Not under AddressSanitizer, whose own realloc must stay the one in use.
#ifndef __SANITIZE_ADDRESS__
void* realloc(void* block, size_t bytes) {
    using REALLOC = void* (*)(void*, size_t);
    static REALLOC real_realloc = real<REALLOC>("realloc");
    const FAULT& f = fault();
    if (f.operation == "realloc") {
        static long allowed = strtol(f.action.c_str(), nullptr, 10);
        if (allowed-- <= 0) {
            errno = ENOMEM;
            return nullptr;
        }
    }
    if (countdown_fails("realloc", ENOMEM)) {
        return nullptr;
    }
    return real_realloc(block, bytes);
}
#endif

ssize_t read(int fd, void* bytes, size_t count) {
    using READ = ssize_t (*)(int, void*, size_t);
    static READ real_read = real<READ>("read");
    if (fd > 2 && is_faulty("read", path_of_fd(fd))) {
        int signal_number = signal_named(fault().action);
        if (signal_number != 0) {
            kill(getpid(), signal_number);   // handled, or held, before the read goes on
            return real_read(fd, bytes, count);
        }
        errno = errno_named(fault().action);
        return -1;
    }
    if (countdown_fails("read", EIO, fd > 2 ? path_of_fd(fd) : std::string())) {
        return fault().name == "short" ? real_read(fd, bytes, count / 2) : -1;
    }
    return real_read(fd, bytes, count);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    using WRITE = ssize_t (*)(int, const void*, size_t);
    static WRITE real_write = real<WRITE>("write");
    std::string path = fd > 2 ? path_of_fd(fd) : std::string();
    if (fd > 2 && is_faulty("write", path)) {
        if (fault().action == "hold") {
            hold_for_a_second(path);
            return real_write(fd, bytes, count);
        }
        if (fault().action == "hold-until-released") {
            hold_until_released(path);
            return real_write(fd, bytes, count);
        }
        errno = errno_named(fault().action);
        return -1;
    }
    if (countdown_fails("write", EIO, path)) {
        return fault().name == "short" ? real_write(fd, bytes, count / 2) : -1;
    }
    return real_write(fd, bytes, count);
}

int fdatasync(int fd) {
    using FDATASYNC = int (*)(int);
    static FDATASYNC real_fdatasync = real<FDATASYNC>("fdatasync");
    if (is_faulty("fdatasync", path_of_fd(fd))) {
        errno = errno_named(fault().action);
        return -1;
    }
    if (countdown_fails("fdatasync", EIO, path_of_fd(fd))) {
        return -1;
    }
    return real_fdatasync(fd);
}

off_t lseek(int fd, off_t offset, int whence) {
    using LSEEK = off_t (*)(int, off_t, int);
    static LSEEK real_lseek = real<LSEEK>("lseek");
    if (is_faulty("lseek", path_of_fd(fd))) {
        errno = errno_named(fault().action);
        return -1;
    }
    if (countdown_fails("lseek", EIO, path_of_fd(fd))) {
        return -1;
    }
    return real_lseek(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) {
    return lseek(fd, static_cast<off_t>(offset), whence);
}

int ftruncate(int fd, off_t length) {
    using FTRUNCATE = int (*)(int, off_t);
    static FTRUNCATE real_ftruncate = real<FTRUNCATE>("ftruncate");
    if (is_faulty("ftruncate", path_of_fd(fd))) {
        errno = errno_named(fault().action);
        return -1;
    }
    if (countdown_fails("ftruncate", EIO, path_of_fd(fd))) {
        return -1;
    }
    return real_ftruncate(fd, length);
}

int ftruncate64(int fd, off64_t length) { return ftruncate(fd, static_cast<off_t>(length)); }

// In the countdown the beeps' waits are skipped: hundreds of runs, each
// maybe with an error beep, would otherwise wait half a second each.
int nanosleep(const struct timespec* wanted, struct timespec* left) {
    using NANOSLEEP = int (*)(const struct timespec*, struct timespec*);
    static NANOSLEEP real_nanosleep = real<NANOSLEEP>("nanosleep");
    if (fault().operation == "countdown") {
        return 0;
    }
    return real_nanosleep(wanted, left);
}

int close(int fd) {
    using CLOSE = int (*)(int);
    static CLOSE real_close = real<CLOSE>("close");
    std::string path = fd > 2 ? path_of_fd(fd) : std::string();
    bool faulty = fd > 2 && is_faulty("close", path);
    int result = real_close(fd);
    const std::string swap = "swap-folder=";
    if (faulty && fault().action.rfind(swap, 0) == 0) {
        swap_folder(path.substr(0, path.rfind('/')), fault().action.substr(swap.size()));
        return result;
    }
    const std::string rename_to = "rename=";
    if (faulty && fault().action.rfind(rename_to, 0) == 0) {
        std::string folder = path.substr(0, path.rfind('/') + 1);
        rename_once(path, folder + fault().action.substr(rename_to.size()));
        return result;
    }
    if (countdown_fails("close", EIO, path)) {   // closed all the same, as Linux does
        return -1;
    }
    if (faulty) {
        errno = errno_named(fault().action);
        return -1;
    }
    return result;
}

}  // extern "C"
