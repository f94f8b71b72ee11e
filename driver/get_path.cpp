// Splits the one argument into the directory prefix and the table name
// (PATH, FAMILY_NAME).  An argument with no extension, a table name empty
// or too long, or a prefix too long is an error that ends the program.
#include "korval.h"

void GET_PATH(const char* FULL_PATH) {
    RESULT result = SPLIT_ARGUMENT(FULL_PATH, TARGET_PREFIX_SEPARATORS, TARGET_PATH_MAX,
                                   TARGET_TABLE_NAME_MAX, PATH, FAMILY_NAME);
    if (result == OP_NO_EXTENSION) {
        // "extesion" is misspelt in the original program's text, and kept
        // so, byte for byte, for the users and scripts that know it.
        SHOW_ERROR(CLEAR_SCREEN,
                   "\n\n\n\n   ERROR:  No filename extension given\n"
                   "\n   You must include an object extesion or * for ALL objects\n\n\n\n");
        EXIT_PROGRAM(1);
    }
    if (result == OP_IMPROPER_NAME) {
        IMPROPER_FILENAME();
    }
}

void IMPROPER_FILENAME() {
    SHOW_ERROR(CLEAR_SCREEN, "\n\n   ERROR:  Improper filename\n\n\n\n");
    EXIT_PROGRAM(1);
}
