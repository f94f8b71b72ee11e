/*
 * Checks and upper-cases DOS 8.3 names and matches them against wildcard patterns. A pattern and a
 * name are both split at their first period and laid out as a name field followed by an extension
 * field, padded with blanks and without the period, so that matching is a comparison position by
 * position. A caller makes the template once with MAKE_SEARCH_TEMPLATE, which must succeed, and
 * can then hand it to MATCHES_TEMPLATE for any number of names. The functions keep no state
 * between calls.
 */
#include "dosname.h"

namespace {

// Lays a name or a pattern out in template form; false when a character is
// not allowed.  WILDCARDS admits '?' and '*' (patterns).
bool fill_field(const char* text, int length, int field_size, bool wildcards, char* field) {
    int used = 0;
    bool star_seen = false;
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        bool wildcard = wildcards && (c == '?' || c == '*');
        if (!wildcard && !IS_DOS_NAME_CHAR(c)) {
            return false;
        }
        if (star_seen || used == field_size) {
            continue;   // ignored, but still had to be a legal character
        }
        if (c == '*') {
            while (used < field_size) {
                field[used++] = '?';
            }
            star_seen = true;
        } else {
            field[used++] = DOS_UPPER(c);
        }
    }
    // A blank is no legal name character, so padding cannot be mistaken for part of a name: the
    // pattern "AB" fails on "ABC" where its blank meets the C.
    while (used < field_size) {
        field[used++] = ' ';
    }
    return true;
}

int length_of(const char* text) {
    int n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

int first_period(const char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        if (text[i] == '.') {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Changes ASCII letters alone, whatever the locale; bytes from 0x80 up pass through, so accented
// letters compare by exact byte.
char DOS_UPPER(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IS_DOS_NAME_CHAR(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
        return true;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    for (const char* p = "!#$%&'()-@^_`{}~"; *p != '\0'; ++p) {
        if (*p == c) {
            return true;
        }
    }
    return false;
}

// All checks come before the first write, so a refused name leaves dos_name untouched.
bool TO_DOS_NAME(const char* host_name, char dos_name[DOS_NAME_SIZE]) {
    int length = length_of(host_name);
    int period = first_period(host_name);
    int name_length = period < 0 ? length : period;
    // Everything after the first period counts as extension: "A.B.C" gives a length of 3, which
    // passes the length test, and its second period is then refused by the character loop.
    int extension_length = period < 0 ? 0 : length - period - 1;
    if (name_length < 1 || name_length > DOS_NAME_FIELD) {
        return false;
    }
    if (period >= 0 && (extension_length < 1 || extension_length > DOS_EXTENSION_FIELD)) {
        return false;   // also catches a second period, which is no legal character
    }
    for (int i = 0; i < length; ++i) {
        if (i != period && !IS_DOS_NAME_CHAR(host_name[i])) {
            return false;
        }
    }
    for (int i = 0; i < length; ++i) {
        dos_name[i] = DOS_UPPER(host_name[i]);
    }
    dos_name[length] = '\0';
    return true;
}

// Fills the fields in order, so "*.DB" becomes eight '?' and then "DB" with one blank. No
// terminator is written: the result is an array of fixed size, not a C string. When the extension
// is refused, the name field has already been written.
bool MAKE_SEARCH_TEMPLATE(const char* pattern, char search_template[DOS_TEMPLATE_SIZE]) {
    int length = length_of(pattern);
    int period = first_period(pattern);
    int name_length = period < 0 ? length : period;
    const char* extension = period < 0 ? pattern + length : pattern + period + 1;
    int extension_length = period < 0 ? 0 : length - period - 1;
    return fill_field(pattern, name_length, DOS_NAME_FIELD, true, search_template) &&
           fill_field(extension, extension_length, DOS_EXTENSION_FIELD, true,
                      search_template + DOS_NAME_FIELD);
}

bool MATCHES_TEMPLATE(const char search_template[DOS_TEMPLATE_SIZE], const char* dos_name) {
    char name_template[DOS_TEMPLATE_SIZE];
    int length = length_of(dos_name);
    int period = first_period(dos_name);
    int name_length = period < 0 ? length : period;
    const char* extension = period < 0 ? dos_name + length : dos_name + period + 1;
    int extension_length = period < 0 ? 0 : length - period - 1;
    // The lengths are tested here because fill_field drops surplus characters without failing; a
    // name of ten characters would otherwise match as its first eight.
    if (name_length > DOS_NAME_FIELD || extension_length > DOS_EXTENSION_FIELD ||
        !fill_field(dos_name, name_length, DOS_NAME_FIELD, false, name_template) ||
        !fill_field(extension, extension_length, DOS_EXTENSION_FIELD, false,
                    name_template + DOS_NAME_FIELD)) {
        return false;
    }
    for (int i = 0; i < DOS_TEMPLATE_SIZE; ++i) {
        if (search_template[i] != '?' && search_template[i] != name_template[i]) {
            return false;
        }
    }
    return true;
}

bool SAME_DOS_SPELLING(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (DOS_UPPER(*a) != DOS_UPPER(*b)) {
            return false;
        }
    }
    // The loop stops at the first terminator reached, so this is true only when both strings end
    // together; "AB" and "ABC" differ here.
    return *a == *b;
}
