// The repair itself: read the table's match byte once, then stamp it into
// byte 0 of every family member that the walk finds.
#include <string.h>

#include "korval.h"

namespace {

enum { EXTENSION_MAX = 3, NORMAL_FILES = 0 };

bool read_byte_at_match_offset(FILE_HANDLE file, uint16_t* match_byte) {
    unsigned char byte = 0;
    for (int i = 0; i < MATCH_BYTE_OFFSET; ++i) {
        if (READ_BYTE(file, &byte) != 1) {
            return false;
        }
    }
    if (READ_BYTE(file, &byte) != 1) {
        return false;
    }
    *match_byte = byte;
    return true;
}

// Writes the match byte over byte 0 of the open member and makes it durable;
// true only when the write, the commit and the close all succeeded.
bool stamp_current_file() {
    bool written = WRITE_BYTE(CURRENT_FILE, static_cast<unsigned char>(MATCH_BYTE & 0xFF)) == OS_OK;
    bool committed = written && COMMIT_FILE(CURRENT_FILE) == OS_OK;
    bool closed = CLOSE_FILE(CURRENT_FILE) == OS_OK;
    return written && committed && closed;
}

}  // namespace

int GET_MATCH_BYTE(const char* family_name, const char* path) {
    char TABLE_NAME[TABLE_NAME_SIZE];
    memset(TABLE_NAME, 0, sizeof TABLE_NAME);
    // The split has checked that the prefix, the name and ".DB" fit.
    strcpy(TABLE_NAME, path);
    strcat(TABLE_NAME, family_name);
    strcat(TABLE_NAME, ".DB");

    if (FINDFIRST(TABLE_NAME, &F_INFO, NORMAL_FILES) != 0) {
        PRINT_NAME("\n\n   ERROR: Unable to find %s\n\n\n\n", TABLE_NAME);
        ERROR_BEEP();
        return 0;
    }
    if (OPEN_FOR_READING(TABLE_NAME, &CURRENT_FILE) != OS_OK) {
        CLRSCR();
        PRINT_NAME("\n\n   ERROR: Unable to open file %s\n\n\n\n", TABLE_NAME);
        ERROR_BEEP();
        return 0;
    }
    bool read = read_byte_at_match_offset(CURRENT_FILE, &MATCH_BYTE);
    CLOSE_FILE(CURRENT_FILE);   // opened for reading only: nothing to lose
    if (!read) {
        // A table too short to hold the match byte stamps nothing.
        CLRSCR();
        PRINT_NAME("\n\n   ERROR: Unable to read file %s\n\n\n\n", TABLE_NAME);
        ERROR_BEEP();
        return 0;
    }
    return 1;
}

void MATCH_OBJECT() {
    const char* PERIOD = strchr(F_INFO.FF_NAME, '.');
    if (PERIOD == nullptr) {
        return;
    }
    char TEMP_EXTENSION[EXTENSION_MAX + 1];
    memset(TEMP_EXTENSION, 0, sizeof TEMP_EXTENSION);
    strncpy(TEMP_EXTENSION, PERIOD + 1, EXTENSION_MAX);
    if (KIND_OF_EXTENSION(TEMP_EXTENSION) == NOT_A_MEMBER) {
        PRINT_NAME("\n   Not changing/fixing %s", F_INFO.FF_NAME);
        return;
    }
    char member_name[MEMBER_NAME_SIZE];
    strcpy(member_name, PATH);
    strcat(member_name, F_INFO.FF_NAME);
    if (OPEN_FOUND_FOR_UPDATE(member_name, &F_INFO, &CURRENT_FILE) != OS_OK) {
        PRINT_NAME("\n   Cannot open %s", F_INFO.FF_NAME);
        return;
    }
    if (stamp_current_file()) {
        PRINT_NAME("\n   Changing/fixing %s", F_INFO.FF_NAME);
    } else {
        PRINT_NAME("\n   Cannot write %s", F_INFO.FF_NAME);
    }
}
