// Which found files are family members, by their extension alone: forms
// and reports (any extension beginning with F or R), validity checks (VAL)
// and settings (SET).
#include "korval.h"

MEMBER_KIND KIND_OF_EXTENSION(const char* extension) {
    char first = extension[0];
    if (first == 'f' || first == 'F' || first == 'r' || first == 'R') {
        return FAMILY_MEMBER;   // forms and reports
    }
    static const char* const other_members[] = {"VAL", "SET"};
    for (const char* member : other_members) {
        size_t i = 0;
        while (member[i] != '\0' && (extension[i] & ~0x20) == member[i]) {
            ++i;
        }
        if (member[i] == '\0' && extension[i] == '\0') {
            return FAMILY_MEMBER;
        }
    }
    return NOT_A_MEMBER;
}
