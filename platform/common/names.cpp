// Rules of names that every layer and the argument split share, for the
// target's own separators, and how the text output shows a name's
// characters.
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
    // Searched through a pointer, not the array itself: a C library whose
    // strchr is a plain function (musl) has the compiler warn that the
    // array's address is never null.
    const char* separators = TARGET_PREFIX_SEPARATORS;
    return strchr(separators, '/') == nullptr && strchr(name, '/') != nullptr;
}

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at TEXT, or 0: no overlong form,
// no surrogate, nothing beyond U+10FFFF.
int utf8_length(const unsigned char* text) {
    unsigned char lead = text[0];
    int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0) {
        return 0;
    }
    // The narrower range of the second byte after E0, ED, F0 and F4.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (text[1] < low || text[1] > high) {
        return 0;
    }
    for (int i = 2; i < length; ++i) {
        if (!is_continuation(text[i])) {
            return 0;
        }
    }
    return length;
}

}  // namespace

int CHARACTER_SHOWN(const char* text, bool utf8) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] < 0x20 || bytes[0] == 0x7F) {
        return -1;
    }
    if (!utf8 || bytes[0] < 0x80) {
        return 1;
    }
    int length = utf8_length(bytes);
    if (length == 0) {
        return -1;
    }
    bool c1_control = bytes[0] == 0xC2 && bytes[1] < 0xA0;
    return c1_control ? -length : length;
}

bool NAMES_ONE_FILE(const char* name) {
    const char* last = LAST_COMPONENT_OF(name, TARGET_PREFIX_SEPARATORS);
    return *last != '\0' && strchr(last, '*') == nullptr && strchr(last, '?') == nullptr &&
           !IS_REFUSED_NAME(name);
}
