// Rules of names that every layer and the argument split share, for the
// target's own separators.
#include <string.h>

#include "names.h"
#include "os.h"

const char* LAST_COMPONENT_OF(const char* name, const char* separators) {
    for (const char* s = separators; *s != '\0'; ++s) {
        const char* last = strrchr(name, *s);
        if (last != nullptr) {
            return last + 1;
        }
    }
    return name;
}

bool IS_REFUSED_NAME(const char* name) {
    return strchr(TARGET_PREFIX_SEPARATORS, '/') == nullptr && strchr(name, '/') != nullptr;
}

bool NAMES_ONE_FILE(const char* name) {
    const char* last = LAST_COMPONENT_OF(name, TARGET_PREFIX_SEPARATORS);
    return *last != '\0' && strchr(last, '*') == nullptr && strchr(last, '?') == nullptr &&
           !IS_REFUSED_NAME(name);
}
