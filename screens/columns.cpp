// Text output in columns, for the check's lines and counts: text padded
// with blanks, a byte in hex, a count in decimal.
#include <string.h>

#include "korval.h"

void PRINT_PADDED(const char* text, size_t width) {
    PRINT(text);
    for (size_t used = strlen(text); used < width; ++used) {
        PRINT(" ");
    }
}

void PRINT_HEX_BYTE(unsigned byte) {
    const char* digits = "0123456789ABCDEF";
    char hex[3] = {digits[(byte >> 4) & 0xF], digits[byte & 0xF], '\0'};
    PRINT(hex);
}

void PRINT_COUNT(unsigned long count) {
    char decimal[24];
    char* p = decimal + sizeof decimal - 1;
    *p = '\0';
    do {
        *--p = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    PRINT(p);
}
