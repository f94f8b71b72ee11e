// Splits the one argument into the directory prefix and the table name.
#include "korval.h"

void GET_PATH(const char* FULL_PATH) {
    SPLIT_RESULT result = SPLIT_ARGUMENT(FULL_PATH, OS_PREFIX_SEPARATORS, OS_PATH_MAX,
                                         OS_TABLE_NAME_MAX, PATH, FAMILY_NAME);
    if (result == SPLIT_NO_EXTENSION) {
        CLEAR_FOR_ERROR();
        PRINT("\n\n\n\n   ERROR:  No filename extension given\n"
              "\n   You must include an object extesion or * for ALL objects\n\n\n\n");
        ERROR_BEEP();
        EXIT_PROGRAM(1);
    }
    if (result == SPLIT_IMPROPER) {
        CLEAR_FOR_ERROR();
        PRINT("\n\n   ERROR:  Improper filename\n\n\n\n");
        ERROR_BEEP();
        EXIT_PROGRAM(1);
    }
}
