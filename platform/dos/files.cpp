// The files: the table's and the listing's read, a member's opens for the
// stamp, the check and the restore, with the update's read-only and
// free-space checks, and the folder named in full.
#include <string.h>

#include "dos_layer.h"

using namespace dos_layer;

// Some FAT drivers (DOSBox's) open a name with wildcards: it names no file.
RESULT OPEN_FOR_READING(const char* name, FILE_HANDLE* file) {
    return NAMES_ONE_FILE(name) ? dos_open(name, OPEN_READ, file) : OP_FAILED;
}

// DOS counts the bytes read: 1, or 0 at the end of the file.
RESULT READ_BYTE(FILE_HANDLE file, unsigned char* byte) {
    int n = dos_read(static_cast<uint16_t>(file), byte, 1);
    return n < 0 ? OP_FAILED : n == 0 ? OP_END_OF_FILE : OP_OK;
}

namespace {

// The member being stamped: the drive it is on, and whether it was empty.
uint16_t member_drive;   // 1 for A:, and so on; 0 for the current drive
bool member_was_empty;

uint16_t drive_of(const char* name) {
    return name[0] != '\0' && name[1] == ':' ? static_cast<uint16_t>((name[0] | 0x20) - 'a' + 1) : 0;
}

// True when DRIVE has a free cluster (INT 21h AH=36h): an empty member
// needs one for its byte, and DOSBox's FAT driver claims the write on a
// full disk, reading the byte back from a cluster it never allocated.
bool has_free_cluster(uint16_t drive) {
    REGISTERS r = {0x3600, 0, 0, drive};
    dos(r);
    return r.ax != 0xFFFF && r.bx != 0;
}

}  // namespace

// DOS alone does not refuse every read-only file an update (DOSBox's FAT
// driver opens one): the attribute is checked as found and as it is now.
RESULT OPEN_FOUND_FOR_UPDATE(const char* name, const FFBLK* found, FILE_HANDLE* file) {
    if ((found->FF_ATTRIB & FA_RDONLY) != 0 || is_read_only(name)) {
        return OP_FAILED;
    }
    member_drive = drive_of(name);
    member_was_empty = found->FF_FSIZE == 0;
    return dos_open(name, OPEN_READ_WRITE, file);
}

namespace {

// Why the check's last open failed, or why an update would refuse the
// file it opened (FOUND_FILE_TROUBLE).
uint8_t found_trouble;

// The check's word for DOS's error code ERROR from an open (0: a device).
uint8_t trouble_of_error(uint16_t error) {
    switch (error) {
    case 0:
        return TROUBLE_NOT_PLAIN_FILE;
    case 2:   // file not found
    case 3:   // path not found
        return TROUBLE_GONE;
    case 5:   // access denied
        return TROUBLE_NO_PERMISSION;
    case 0x20:   // sharing violation
    case 0x21:   // lock violation
        return TROUBLE_IN_USE;
    default:
        return TROUBLE_READ_ERROR;
    }
}

}  // namespace

// The update's refusal is its read-only test, as found and as it is now:
// DOS keeps one name to a file.
RESULT OPEN_FOUND_FOR_READING(const char* name, const FFBLK* found, FILE_HANDLE* file) {
    RESULT opened = dos_open(name, OPEN_READ_DENY_NONE, file);
    if (opened != OP_OK) {
        found_trouble = trouble_of_error(dos_open_error);
    } else {
        bool read_only = (found->FF_ATTRIB & FA_RDONLY) != 0 || is_read_only(name);
        found_trouble = read_only ? TROUBLE_READ_ONLY : TROUBLE_NONE;
    }
    return opened;
}

// DOS answers a write on a full disk with no error and a short count: the
// count is what tells that the byte was not written.
RESULT WRITE_BYTE(FILE_HANDLE file, unsigned char byte) {
    if (member_was_empty && !has_free_cluster(member_drive)) {
        return OP_FAILED;
    }
    return dos_write(static_cast<uint16_t>(file), &byte, 1) == 1 ? OP_OK : OP_FAILED;
}

RESULT REWIND_FILE(FILE_HANDLE file) {
    REGISTERS r = {0x4200, static_cast<uint16_t>(file), 0, 0};   // to offset 0 from the start
    return dos(r) ? OP_OK : OP_FAILED;
}

// A write of no bytes ends the file at the current position.
RESULT TRUNCATE_FILE(FILE_HANDLE file) {
    return dos_write(static_cast<uint16_t>(file), nullptr, 0) == 0 ? OP_OK : OP_FAILED;
}

// DOS's own full name of the folder (INT 21h AH=60h, DOS 3 and later), of
// the prefix with "." after it; DOS's answer takes up to 128 bytes.
RESULT FOLDER_IN_FULL(const char* prefix, char* full, size_t size) {
    char folder[TARGET_PATH_MAX + 2];
    char answer[128];
    strcpy(folder, prefix);
    strcat(folder, ".");
    bool carry;
    uint16_t ax = 0x6000;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "+a"(ax)
                 : "S"(near(folder)), "D"(near(answer))
                 : "memory");
    if (carry || strlen(answer) >= size) {
        return OP_FAILED;
    }
    strcpy(full, answer);
    return OP_OK;
}

// Commits the file (DOS 3.30 and later; before that the close writes it
// out).  No read-back after it: it would read DOS's own buffer, which
// proves nothing that the write's count has not.
RESULT COMMIT_FILE(FILE_HANDLE file) {
    if (dos_version >= 0x031E) {
        REGISTERS r = {0x6800, static_cast<uint16_t>(file), 0, 0};
        if (!dos(r)) {
            return OP_FAILED;
        }
    }
    return OP_OK;
}

RESULT CLOSE_FILE(FILE_HANDLE file) {
    return dos_close(static_cast<uint16_t>(file)) ? OP_OK : OP_FAILED;
}

FILE_TROUBLE FOUND_FILE_TROUBLE() { return static_cast<FILE_TROUBLE>(found_trouble); }
