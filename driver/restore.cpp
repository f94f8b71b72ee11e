// The restore: takes a repair back from the check saved before it.  The
// listing is read in two passes.  The first checks every line, and for
// each block the folder and the table as they are now, and shows what the
// restore would do before its Y/N prompt; on Y, once the listing is read
// through and found still the size the first pass read, the second pass
// puts back the old byte 0 of each member the repair changed, where the
// member is still as the repair left it.
#include <string.h>

#include "korval.h"

namespace {

enum { NOT_ALL_RESTORED = 2 };

const LISTING_RULES RULES = {TARGET_PREFIX_SEPARATORS, TARGET_PATH_MAX, TARGET_LISTING_LINE_MAX};

// The listing, open beside the one other file in hand (the table or a
// member), and the line in hand.
FILE_HANDLE LISTING_FILE;
bool LISTING_OPEN;
char LINE[TARGET_LISTING_LINE_MAX + 1];   // and the CR of a CR LF end
size_t LINE_LENGTH;
unsigned long BYTES_READ;
// While restoring, the size the first pass read (before it, more than any
// listing holds): a listing that has grown since is not read past it, so
// that nothing the screen did not show is written.
unsigned long SIZE_SHOWN;

// The block in hand: the table (prefix, name and ".DB"), its match byte as
// the heading gives it, and whether it may be restored.
char TABLE[TABLE_NAME_SIZE];
unsigned MATCH_LISTED;
char FOLDER[FOLDER_NAME_SIZE];   // the folder its prefix reaches, when taken
bool BLOCK_TAKEN;
unsigned long BLOCK_MEMBERS;
unsigned long MEMBERS_TO_RESTORE;   // over every block taken

// The errors of a listing: the file, the line and what is wrong with it.
const char* const ERROR_TEXTS[] = {
    "it names no folder (a listing of KORVAL 1.3 or older)",
    "a line too long",
    "a heading whose table is not its pattern's",
    "a folder prefix too long",
    "a member not of its heading's table",
    "the listing is cut short",
    "no check's listing",
    "the listing has changed since it was read",
};

void close_listing() {
    if (LISTING_OPEN) {
        CLOSE_FILE(LISTING_FILE);   // read only: nothing to lose
        LISTING_OPEN = false;
    }
}

// Ends the restore with STATUS, the listing closed first.
[[noreturn]] void end_restore(int status) {
    close_listing();
    EXIT_PROGRAM(status);
}

[[noreturn]] void listing_error(const char* name, unsigned long line, LISTING_LINE error) {
    PRINT_NAME("\n\n   ERROR: %s", name);
    if (line != 0) {
        PRINT(", line ");
        PRINT_COUNT(line);
    }
    PRINT(": ");
    PRINT(ERROR_TEXTS[error - LISTING_ERRORS]);
    PRINT("\n\n\n\n");
    end_restore(1);
}

void open_listing(const char* name) {
    LISTING_OPEN = OPEN_FOR_READING(name, &LISTING_FILE) == OP_OK;
    if (!LISTING_OPEN) {
        SHOW_ERROR(KEEP_SCREEN, "\n\n   ERROR: Unable to open file %s\n\n\n\n", name);
        end_restore(1);
    }
    BYTES_READ = 0;
}

// The listing's next byte, counted in BYTES_READ: true; false at its end.
// A failed read ends the program.
bool read_listing_byte(const char* name, unsigned char* byte) {
    RESULT read = READ_BYTE(LISTING_FILE, byte);
    if (read == OP_FAILED) {
        SHOW_ERROR(KEEP_SCREEN, "\n\n   ERROR: Unable to read file %s\n\n\n\n", name);
        end_restore(1);
    }
    if (read == OP_OK && BYTES_READ == SIZE_SHOWN) {
        listing_error(name, 0, LISTING_CHANGED);
    }
    BYTES_READ += read == OP_OK;
    return read == OP_OK;
}

// The listing's size as it is now, read through.
unsigned long listing_size(const char* name) {
    open_listing(name);
    unsigned char byte = 0;
    while (read_listing_byte(name, &byte)) {
    }
    close_listing();
    return BYTES_READ;
}

// The next line into LINE, without its LF: true; false at the end of the
// file.  A line longer than the target holds (not counting the CR of a CR
// LF end), or one without its line end (a listing cut in mid-line), is an
// error of the listing.
bool read_line(const char* name, const LISTING_STATE& state) {
    LINE_LENGTH = 0;
    for (;;) {
        unsigned char byte = 0;
        if (!read_listing_byte(name, &byte)) {
            if (LINE_LENGTH != 0) {
                listing_error(name, state.line_number + 1, LISTING_CUT_SHORT);
            }
            return false;
        }
        if (byte == '\n') {
            return true;
        }
        if (LINE_LENGTH > TARGET_LISTING_LINE_MAX ||
            (LINE_LENGTH == TARGET_LISTING_LINE_MAX && byte != '\r')) {
            listing_error(name, state.line_number + 1, LISTING_LINE_TOO_LONG);
        }
        LINE[LINE_LENGTH++] = static_cast<char>(byte);
    }
}

// Takes up a heading: PATH and FAMILY_NAME from it, the table's name and
// its match byte as listed.
void take_heading(const LISTING_ITEM& item) {
    memcpy(PATH, item.prefix, item.prefix_length);
    PATH[item.prefix_length] = '\0';
    memcpy(FAMILY_NAME, item.name, item.name_length);
    FAMILY_NAME[item.name_length] = '\0';
    MAKE_TABLE_NAME(FAMILY_NAME, PATH, TABLE);
    MATCH_LISTED = item.byte;
    BLOCK_MEMBERS = 0;
}

// Whether NOW, the folder's full name as the system gives it now, is the
// folder that the listing names in LISTED: the same name, in either case
// of its letters where the system takes both for one.
bool is_listed_folder(const char* now, const char* listed, size_t listed_length) {
    if (strlen(now) != listed_length) {
        return false;
    }
    for (size_t i = 0; i < listed_length; ++i) {
        bool same = TARGET_FOLDER_NAMES_IN_EITHER_CASE ? DOS_UPPER(now[i]) == DOS_UPPER(listed[i])
                                                       : now[i] == listed[i];
        if (!same) {
            return false;
        }
    }
    return true;
}

// Whether the block whose folder line ITEM is may be restored: its prefix
// still reaches the folder the check read, and the table there, read as
// the run reads it, still has the listed match byte.  A block refused
// gets one line that says why.
bool block_may_be_restored(const LISTING_ITEM& item) {
    if (FOLDER_IN_FULL(PATH, FOLDER, sizeof FOLDER) != OP_OK) {
        PRINT_NAME("   Not restoring %s: its folder cannot be named in full\n", TABLE);
        return false;
    }
    if (!is_listed_folder(FOLDER, item.prefix, item.prefix_length)) {
        PRINT_NAME("   Not restoring %s: the listing was made in another folder\n", TABLE);
        return false;
    }
    if (GET_MATCH_BYTE(FAMILY_NAME, PATH) != OP_OK) {
        return false;   // the table's error says why
    }
    if ((MATCH_BYTE & 0xFF) != MATCH_LISTED) {
        PRINT_NAME("   Not restoring %s: its match byte is now ", TABLE);
        PRINT_HEX_BYTE(MATCH_BYTE & 0xFF);
        PRINT("\n");
        return false;
    }
    return true;
}

// The member's name where the listing's folder has it: the prefix, then
// the listed name.
void make_member_name(const LISTING_ITEM& item, char member_name[MEMBER_NAME_SIZE]) {
    strcpy(member_name, PATH);
    size_t length = strlen(member_name);
    memcpy(member_name + length, item.name, item.name_length);
    member_name[length + item.name_length] = '\0';
}

// The file whose DOS name is NAME, found into F_INFO: true; a missing file
// is said so.  Two files of that name are the open's to refuse, as in the
// walk.  A search that fails ends the program.
bool find_the_file(const char* name) {
    RESULT found = FINDFIRST(name, &F_INFO, NORMAL_FILES);
    if (SEARCH_ERROR_SHOWN(found, name)) {
        end_restore(1);
    }
    if (found != OP_OK) {
        PRINT_NAME("\n   Cannot find %s", name);
        return false;
    }
    return true;
}

// Cuts the member in hand, rewound, to nothing, and reads it back: a
// system whose write of no bytes leaves the file as it was (DOSBox's FAT
// images) must not have the member reported as restored.
bool cut_to_nothing() {
    unsigned char byte = 0;
    return TRUNCATE_FILE(CURRENT_FILE) == OP_OK && REWIND_FILE(CURRENT_FILE) == OP_OK &&
           READ_BYTE(CURRENT_FILE, &byte) == OP_END_OF_FILE;
}

// Puts back the member that ITEM lists, opened for update as the run opens
// it, when byte 0 is still what the repair wrote: the old byte written back
// and made durable, or an empty member one byte long cut back to nothing.
// True when it is restored or already as before; its report line says which.
bool restore_member(const LISTING_ITEM& item) {
    char member_name[MEMBER_NAME_SIZE];
    make_member_name(item, member_name);
    if (!find_the_file(member_name)) {
        return false;
    }
    // A member the repair could not open for update either (read-only, a
    // second name) is read only, to be found already as before.
    bool for_update = OPEN_FOUND_FOR_UPDATE(member_name, &F_INFO, &CURRENT_FILE) == OP_OK;
    if (!for_update && OPEN_FOUND_FOR_READING(member_name, &F_INFO, &CURRENT_FILE) != OP_OK) {
        PRINT_NAME("\n   Cannot open %s", member_name);
        return false;
    }
    unsigned char now = 0;
    unsigned char after = 0;
    RESULT first = READ_BYTE(CURRENT_FILE, &now);
    RESULT second = first == OP_OK && item.empty ? READ_BYTE(CURRENT_FILE, &after) : OP_END_OF_FILE;
    unsigned match = MATCH_BYTE & 0xFF;
    bool as_repaired = first == OP_OK && now == match && second == OP_END_OF_FILE;
    bool as_before = item.empty ? first == OP_END_OF_FILE : first == OP_OK && now == item.byte;
    if (first == OP_FAILED || second == OP_FAILED) {
        CLOSE_FILE(CURRENT_FILE);   // nothing written: nothing to lose
        PRINT_NAME("\n   Cannot read %s", member_name);
        return false;
    }
    if (!as_repaired || !for_update) {
        CLOSE_FILE(CURRENT_FILE);
        if (!as_before && !for_update) {
            PRINT_NAME("\n   Cannot open %s", member_name);
            return false;
        }
        PRINT_NAME(as_before ? "\n   Already as before: %s" : "\n   Not as the repair left it: %s",
                   member_name);
        if (!as_before) {
            PRINT(first == OP_OK ? ", byte 0 now " : ", now empty");
            if (first == OP_OK) {
                PRINT_HEX_BYTE(now);
            }
            PRINT(", match byte ");
            PRINT_HEX_BYTE(match);
        }
        return as_before;
    }
    bool put_back = REWIND_FILE(CURRENT_FILE) == OP_OK &&
                    (item.empty ? cut_to_nothing() : WRITE_BYTE(CURRENT_FILE, item.byte) == OP_OK) &&
                    COMMIT_FILE(CURRENT_FILE) == OP_OK;
    bool closed = CLOSE_FILE(CURRENT_FILE) == OP_OK;
    PRINT_NAME(put_back && closed ? "\n   Restored %s" : "\n   Cannot write %s", member_name);
    return put_back && closed;
}

// One pass over the listing NAME, answering the bytes read.  The first
// (WRITING false) shows the table and folder of each block with members
// to restore, or why a block is refused; the second restores the members
// of the blocks taken.  STATUS becomes 1 for a block refused, 2 for a
// member not restored.
unsigned long pass_over(const char* name, bool writing, int* status) {
    open_listing(name);
    LISTING_STATE state = {};
    LISTING_ITEM item;
    while (read_line(name, state)) {
        LISTING_LINE line = READ_LISTING_LINE(&state, LINE, LINE_LENGTH, RULES, &item);
        if (line >= LISTING_ERRORS) {
            listing_error(name, state.line_number, line);
        }
        if (line == LISTING_HEADING) {
            take_heading(item);
        } else if (line == LISTING_FOLDER) {
            BLOCK_TAKEN = block_may_be_restored(item);
            if (!BLOCK_TAKEN) {
                *status = 1;
            }
        } else if (line == LISTING_MEMBER && BLOCK_TAKEN) {
            ++BLOCK_MEMBERS;
            ++MEMBERS_TO_RESTORE;
            if (writing) {
                if (!restore_member(item) && *status == 0) {
                    *status = NOT_ALL_RESTORED;
                }
                TAKE_HELD_BREAK();
            }
        } else if (line == LISTING_COUNTS && BLOCK_TAKEN && !writing && BLOCK_MEMBERS != 0) {
            PRINT("   ");
            PRINT_COUNT(BLOCK_MEMBERS);
            PRINT_NAME(" to restore of %s in ", TABLE);
            PRINT_NAME("%s\n", FOLDER);
        }
    }
    LISTING_LINE end = END_OF_LISTING(state);
    if (end != LISTING_OTHER) {
        // A listing cut at a line's end lacks the line after its last.
        listing_error(name, end == LISTING_CUT_SHORT ? state.line_number + 1 : 0, end);
    }
    close_listing();
    return BYTES_READ;
}

}  // namespace

// Status 0 when every member listed was restored or already as before, 2
// when one was not, 1 for an error of the listing or a block refused.
void RESTORE(const char* name) {
    CHECK_MODE = true;   // the listing's errors neither clear nor beep
    CLRSCR();
    PRINT_RULE();
    PRINT_NAME("\n\n   KORVAL will put back byte 0 of the members listed in %s\n\n", name);
    int status = 0;
    MEMBERS_TO_RESTORE = 0;   // a run of the in-memory layer's tests may follow another
    SIZE_SHOWN = ~0UL;
    unsigned long size = pass_over(name, false, &status);
    if (MEMBERS_TO_RESTORE == 0) {
        // No prompt for a restore that would write nothing.
        PRINT("   Nothing to restore.\n");
        end_restore(status);
    }
    PRINT("\n\n");
    if (!ANSWER_PROMPT()) {
        end_restore(0);
    }
    // A listing changed while the prompt waited is not the one shown.
    if (listing_size(name) != size) {
        listing_error(name, 0, LISTING_CHANGED);
    }
    // A Ctrl-C from here on ends the restore only between two members.
    HOLD_BREAKS();
    CLRSCR();
    PRINT("\n");
    PRINT_RULE();
    PRINT("\n\n   KORVAL is restoring\n\n");
    SIZE_SHOWN = size;
    if (pass_over(name, true, &status) != size) {
        listing_error(name, 0, LISTING_CHANGED);
    }
    PRINT("\n\n   Done!\n\n\n");
    end_restore(status);
}
