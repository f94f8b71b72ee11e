// The repair itself: read the table's match byte once, then stamp it into
// byte 0 of every family member that the walk finds; or, in a check, only
// compare byte 0 of each member with it.
#include <string.h>

#include "korval.h"

namespace {

enum { LABEL_WIDTH = 14, BYTE_WIDTH = 4 };

bool read_byte_at_match_offset(FILE_HANDLE file, uint16_t* match_byte) {
    unsigned char byte = 0;
    for (int i = 0; i < MATCH_BYTE_OFFSET; ++i) {
        if (READ_BYTE(file, &byte) != OP_OK) {
            return false;
        }
    }
    if (READ_BYTE(file, &byte) != OP_OK) {
        return false;
    }
    *match_byte = byte;
    return true;
}

// Writes the match byte over byte 0 of the open member and makes it durable;
// true only when the write, the commit and the close all succeeded.
bool stamp_current_file() {
    bool written = WRITE_BYTE(CURRENT_FILE, static_cast<unsigned char>(MATCH_BYTE & 0xFF)) == OP_OK;
    bool committed = written && COMMIT_FILE(CURRENT_FILE) == OP_OK;
    bool closed = CLOSE_FILE(CURRENT_FILE) == OP_OK;
    return written && committed && closed;
}

// The found file's extension, or null when its name has no period.  The
// search's names are 8.3 names: the extension has at most 3 characters.
const char* extension_of_found_file() {
    const char* PERIOD = strchr(F_INFO.FF_NAME, '.');
    return PERIOD == nullptr ? nullptr : PERIOD + 1;
}

// The found file's name where the search found it: the directory prefix,
// then the found name.
void make_member_name(char member_name[MEMBER_NAME_SIZE]) {
    strcpy(member_name, PATH);
    strcat(member_name, F_INFO.FF_NAME);
}

// Reads byte 0 of the found member, opened for reading only; TROUBLE
// tells why it could not be read, or why a repair would refuse it.
CHECK_OUTCOME read_first_byte(unsigned char* byte, FILE_TROUBLE* trouble) {
    char member_name[MEMBER_NAME_SIZE];
    make_member_name(member_name);
    bool opened = OPEN_FOUND_FOR_READING(member_name, &F_INFO, &CURRENT_FILE) == OP_OK;
    *trouble = FOUND_FILE_TROUBLE();
    if (!opened) {
        // A layer that cannot tell why still gives the file a reason.
        *trouble = *trouble == TROUBLE_NONE ? TROUBLE_READ_ERROR : *trouble;
        return CHECK_UNREADABLE;
    }
    RESULT read = READ_BYTE(CURRENT_FILE, byte);
    bool closed = CLOSE_FILE(CURRENT_FILE) == OP_OK;
    if (read == OP_FAILED || !closed) {
        *trouble = TROUBLE_READ_ERROR;
        return CHECK_UNREADABLE;
    }
    if (read == OP_END_OF_FILE) {
        return CHECK_EMPTY;
    }
    return *byte == (MATCH_BYTE & 0xFF) ? CHECK_IN_STEP : CHECK_OUT_OF_STEP;
}

void print_check_line(CHECK_OUTCOME outcome, unsigned char byte, FILE_TROUBLE trouble) {
    static const char* const labels[] = {"in step", "out of step", "empty", "unreadable",
                                         "not a member"};
    PRINT("   ");
    PRINT_PADDED(labels[outcome], LABEL_WIDTH);
    if (outcome == CHECK_IN_STEP || outcome == CHECK_OUT_OF_STEP) {
        PRINT_HEX_BYTE(byte);
        PRINT_PADDED("", BYTE_WIDTH - 2);
    } else {
        PRINT_PADDED("", BYTE_WIDTH);
    }
    PRINT_NAME("%s", F_INFO.FF_NAME);
    if (trouble != TROUBLE_NONE) {
        PRINT_NAME("  (%s)", TROUBLE_WORDS[trouble]);
    }
    PRINT("\n");
}

}  // namespace

const char* const TROUBLE_WORDS[] = {"",           "read-only",   "second name",
                                     "the table itself", "two files for one name",
                                     "no permission", "in use",   "gone since listed",
                                     "not a plain file", "read error"};

void MAKE_TABLE_NAME(const char* family_name, const char* path, char* table_name) {
    // The split has checked that the prefix, the name and ".DB" fit.
    strcpy(table_name, path);
    strcat(table_name, family_name);
    strcat(table_name, ".DB");
}

// A list too big for memory is a full-screen error, as the table's open
// and read errors are; a search that failed part way leaves the lines
// already printed on the screen: no clear.
bool SEARCH_ERROR_SHOWN(RESULT result, const char* pattern) {
    if (result == OP_OUT_OF_MEMORY) {
        SHOW_ERROR(CLEAR_SCREEN, "\n\n   ERROR: Not enough memory to list %s\n\n\n\n", pattern);
        return true;
    }
    if (result == OP_FAILED) {
        SHOW_ERROR(KEEP_SCREEN, "\n\n   ERROR: Unable to search for %s\n\n\n\n", pattern);
        return true;
    }
    return false;
}

namespace {

// True, with the error shown, when the search in F_INFO, which found the
// table TABLE_NAME, finds another file of that DOS name (POSIX: CUST.DB
// beside cust.db): which of them the members belong to cannot be told.
// Each spelling found is named; a search that fails ends the program.
bool table_has_twin(const char* table_name) {
    if (!FOUND_HAS_TWIN(&F_INFO)) {
        return false;
    }
    START_ERROR(CLEAR_SCREEN);
    PRINT_NAME("\n\n   ERROR: More than one file is table %s:\n", table_name);
    PRINT_NAME("   %s\n", FOUND_SPELLING(&F_INFO));
    FFBLK other = F_INFO;
    RESULT found = FINDNEXT(&other);
    while (found == OP_OK && strcmp(other.FF_NAME, F_INFO.FF_NAME) == 0) {
        PRINT_NAME("   %s\n", FOUND_SPELLING(&other));
        found = FINDNEXT(&other);
    }
    if (SEARCH_ERROR_SHOWN(found, table_name)) {
        EXIT_PROGRAM(1);
    }
    PRINT("\n\n\n");
    END_ERROR();
    return true;
}

}  // namespace

RESULT GET_MATCH_BYTE(const char* family_name, const char* path) {
    char TABLE_NAME[TABLE_NAME_SIZE];
    MAKE_TABLE_NAME(family_name, path, TABLE_NAME);

    RESULT found = FINDFIRST(TABLE_NAME, &F_INFO, NORMAL_FILES);
    if (SEARCH_ERROR_SHOWN(found, TABLE_NAME)) {
        EXIT_PROGRAM(1);   // a search that failed ends every walk, check and survey
    }
    if (found != OP_OK) {
        // Not cleared: the text follows what the screen already shows.
        SHOW_ERROR(KEEP_SCREEN, "\n\n   ERROR: Unable to find %s\n\n\n\n", TABLE_NAME);
        return OP_FAILED;
    }
    if (table_has_twin(TABLE_NAME)) {
        return OP_FAILED;
    }
    if (OPEN_FOR_READING(TABLE_NAME, &CURRENT_FILE) != OP_OK) {
        SHOW_ERROR(CLEAR_SCREEN, "\n\n   ERROR: Unable to open file %s\n\n\n\n", TABLE_NAME);
        return OP_FAILED;
    }
    bool read = read_byte_at_match_offset(CURRENT_FILE, &MATCH_BYTE);
    CLOSE_FILE(CURRENT_FILE);   // opened for reading only: nothing to lose
    if (!read) {
        // A table too short to hold the match byte stamps nothing.
        SHOW_ERROR(CLEAR_SCREEN, "\n\n   ERROR: Unable to read file %s\n\n\n\n", TABLE_NAME);
        return OP_FAILED;
    }
    return OP_OK;
}

RESULT MATCH_OBJECT() {
    const char* extension = extension_of_found_file();
    if (extension == nullptr) {
        return OP_OK;
    }
    if (KIND_OF_EXTENSION(extension) == NOT_A_MEMBER) {
        PRINT_NAME("\n   Not changing/fixing %s", F_INFO.FF_NAME);
        return OP_OK;
    }
    char member_name[MEMBER_NAME_SIZE];
    make_member_name(member_name);
    const char* line = "\n   Cannot open %s";
    bool stamped = false;
    if (OPEN_FOUND_FOR_UPDATE(member_name, &F_INFO, &CURRENT_FILE) == OP_OK) {
        stamped = stamp_current_file();
        line = stamped ? "\n   Changing/fixing %s" : "\n   Cannot write %s";
    }
    PRINT_NAME(line, F_INFO.FF_NAME);
    return stamped ? OP_OK : OP_FAILED;
}

bool FOUND_IS_MEMBER() {
    const char* extension = extension_of_found_file();
    return extension != nullptr && KIND_OF_EXTENSION(extension) == FAMILY_MEMBER;
}

CHECK_OUTCOME CHECK_OBJECT(FILE_TROUBLE* trouble) {
    const char* extension = extension_of_found_file();
    *trouble = TROUBLE_NONE;
    if (extension == nullptr) {
        return CHECK_NO_EXTENSION;
    }
    unsigned char byte = 0;
    CHECK_OUTCOME outcome = KIND_OF_EXTENSION(extension) == NOT_A_MEMBER
                                ? CHECK_NOT_A_MEMBER
                                : read_first_byte(&byte, trouble);
    print_check_line(outcome, byte, *trouble);
    return outcome;
}
