// The C string routines of the DOS build.  Built without builtins, so the
// compiler cannot turn these loops back into calls of themselves.
#include <string.h>

extern "C" {

void* memset(void* destination, int value, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    // The count is tested before it drops, so a count of 0 writes nothing.
    while (count-- > 0) {
        *d++ = static_cast<unsigned char>(value);
    }
    return destination;
}

void* memcpy(void* destination, const void* source, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    // Bytes go lowest address first, so a destination that overlaps the source from above would
    // read bytes already overwritten.
    while (count-- > 0) {
        *d++ = *s++;
    }
    return destination;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

char* strcpy(char* destination, const char* source) {
    char* d = destination;
    // The terminator is copied before it is tested, so an empty source still writes one byte.
    while ((*d++ = *source++) != '\0') {
    }
    return destination;
}

char* strcat(char* destination, const char* source) {
    strcpy(destination + strlen(destination), source);
    return destination;
}

char* strncpy(char* destination, const char* source, size_t count) {
    size_t i = 0;
    for (; i < count && source[i] != '\0'; ++i) {
        destination[i] = source[i];
    }
    // Fills the rest with zeros; a source of COUNT or more characters leaves no terminator: "ABCD"
    // with 3 stores just A, B, C.
    for (; i < count; ++i) {
        destination[i] = '\0';
    }
    return destination;
}

int strcmp(const char* a, const char* b) {
    // Testing A's end is enough: if B ends first, the bytes differ.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Unsigned, so that 0x80 sorts after 0x7F.
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

}  // extern "C"

const char* strchr(const char* text, int c) {
    for (;; ++text) {
        // Compared before the end test, so searching for '\0' finds the terminator.
        if (*text == static_cast<char>(c)) {
            return text;
        }
        if (*text == '\0') {
            return nullptr;
        }
    }
}

char* strchr(char* text, int c) {
    // The cast picks the const overload; without it this would call itself endlessly.
    return const_cast<char*>(strchr(static_cast<const char*>(text), c));
}

const char* strrchr(const char* text, int c) {
    const char* last = nullptr;
    for (;; ++text) {
        // A later match replaces an earlier one: '.' in "A.B.C" gives offset 3.
        if (*text == static_cast<char>(c)) {
            last = text;
        }
        if (*text == '\0') {
            return last;
        }
    }
}

char* strrchr(char* text, int c) {
    return const_cast<char*>(strrchr(static_cast<const char*>(text), c));
}
