// The C string and memory routines of the builds without a C library.
// Built without builtins and without loop-to-call transformations
// (-fno-builtin -fno-tree-loop-distribute-patterns), so the compiler cannot
// turn these loops back into calls of themselves.
#include "strings.h"

extern "C" {

// Only the low byte of VALUE is stored: 0x120 fills with 0x20.
void* FREESTANDING_NAME(memset)(void* destination, int value, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    while (count-- > 0) {
        *d++ = static_cast<unsigned char>(value);
    }
    return destination;
}

// Copies upwards a byte at a time, so the regions must not overlap: a destination that starts
// inside the source would overwrite bytes still to be read.
void* FREESTANDING_NAME(memcpy)(void* destination, const void* source, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    while (count-- > 0) {
        *d++ = *s++;
    }
    return destination;
}

int FREESTANDING_NAME(memcmp)(const void* a, const void* b, size_t count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (; count > 0; --count, ++x, ++y) {
        if (*x != *y) {
            // The bytes are unsigned, so 80h-FFh order after ASCII: 80h against 7Fh answers 1,
            // where signed bytes would give a negative number.
            return *x - *y;
        }
    }
    return 0;
}

size_t FREESTANDING_NAME(strlen)(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

char* FREESTANDING_NAME(strcpy)(char* destination, const char* source) {
    char* d = destination;
    while ((*d++ = *source++) != '\0') {
    }
    return destination;
}

char* FREESTANDING_NAME(strcat)(char* destination, const char* source) {
    // DESTINATION must already be terminated, and needs room for both texts and one zero.
    FREESTANDING_NAME(strcpy)(destination + FREESTANDING_NAME(strlen)(destination), source);
    return destination;
}

int FREESTANDING_NAME(strcmp)(const char* a, const char* b) {
    // B needs no test of its own: where it ends first, its zero differs from A's character and
    // stops the loop.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

char* FREESTANDING_NAME(strchr)(const char* text, int c) {
    for (;; ++text) {
        // The match is tested before the end, so a search for zero answers the terminator's
        // address.
        if (*text == static_cast<char>(c)) {
            return const_cast<char*>(text);
        }
        if (*text == '\0') {
            return nullptr;
        }
    }
}

char* FREESTANDING_NAME(strrchr)(const char* text, int c) {
    const char* last = nullptr;
    for (;; ++text) {
        // Each match replaces the one before it, so the last stands when the text ends.
        if (*text == static_cast<char>(c)) {
            last = text;
        }
        if (*text == '\0') {
            return const_cast<char*>(last);
        }
    }
}

}  // extern "C"
