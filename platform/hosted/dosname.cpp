/*
 * Checks and upper-cases 8.3 names, and matches names against wildcard patterns. A pattern is
 * first laid out as 11 characters, 8 of name and 3 of extension, without period or terminating
 * zero; a name is then compared with that template position by position. Short names are split at
 * their first period and must hold legal characters alone, while long names are split at their
 * last and are not checked for legality. Nothing is kept between calls: results go into the
 * caller's buffers.
 */
#include "dosname.h"

#include <string.h>

#include "names.h"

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
    while (used < field_size) {
        field[used++] = ' ';
    }
    return true;
}

// A name or pattern divided at its first period: the name before it and
// the extension after it (empty when there is no period).
struct NAME_PARTS {
    int length;
    int period;   // -1 when there is none
    int name_length;
    // Points into the text itself; without a period it points at the terminating zero, so it reads
    // as an empty string and is not null.
    const char* extension;
    int extension_length;
};

NAME_PARTS parts_of(const char* text) {
    int length = static_cast<int>(strlen(text));
    const char* period = strchr(text, '.');
    if (period == nullptr) {
        return {length, -1, length, text + length, 0};
    }
    int at = static_cast<int>(period - text);
    // "CUST.DB" gives length 7, period and name length 4, extension length 2.
    return {length, at, at, period + 1, length - at - 1};
}

// True when the LENGTH characters of TEXT match the template's field of
// FIELD_SIZE, blank-padded; characters beyond the field match its last
// '?' alone.
bool part_matches_field(const char* text, size_t length, const char* field, size_t field_size) {
    size_t longest = length > field_size ? length : field_size;
    for (size_t i = 0; i < longest; ++i) {
        char wanted = i < field_size ? field[i] : field[field_size - 1];
        // Past its end the text reads as blanks, so a short part matches the field's padding.
        char c = i < length ? DOS_UPPER(text[i]) : ' ';
        if (wanted != '?' && wanted != c) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IS_DOS_NAME_CHAR(char c) {
    // Plain char may be signed, and 80h-FFh would then be negative and fail the comparison below.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
        return true;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // The period, the blank and the wildcards are not in this list; the callers rely on that to
    // refuse a second period.
    for (const char* p = "!#$%&'()-@^_`{}~"; *p != '\0'; ++p) {
        if (*p == c) {
            return true;
        }
    }
    return false;
}

bool TO_DOS_NAME(const char* host_name, char dos_name[DOS_NAME_SIZE]) {
    NAME_PARTS parts = parts_of(host_name);
    // A name that starts with its period, such as ".DB", has a name length of 0 and is refused.
    if (parts.name_length < 1 || parts.name_length > DOS_NAME_FIELD) {
        return false;
    }
    if (parts.period >= 0 &&
        (parts.extension_length < 1 || parts.extension_length > DOS_EXTENSION_FIELD)) {
        return false;   // a second period is caught below: it is no legal character
    }
    // Everything is checked before the first write, so DOS_NAME is untouched when the answer is
    // false. The longest name that passes is 8 + 1 + 3 characters, which with its zero fills the
    // 13 bytes.
    for (int i = 0; i < parts.length; ++i) {
        if (i != parts.period && !IS_DOS_NAME_CHAR(host_name[i])) {
            return false;
        }
    }
    for (int i = 0; i < parts.length; ++i) {
        dos_name[i] = DOS_UPPER(host_name[i]);
    }
    dos_name[parts.length] = '\0';
    return true;
}

bool MAKE_SEARCH_TEMPLATE(const char* pattern, char search_template[DOS_TEMPLATE_SIZE]) {
    NAME_PARTS parts = parts_of(pattern);
    // "*.DB" gives eight '?', then "DB" and a blank. When the extension is refused, the name's
    // field has already been written, so the template counts only on true.
    return fill_field(pattern, parts.name_length, DOS_NAME_FIELD, true, search_template) &&
           fill_field(parts.extension, parts.extension_length, DOS_EXTENSION_FIELD, true,
                      search_template + DOS_NAME_FIELD);
}

bool MATCHES_TEMPLATE(const char search_template[DOS_TEMPLATE_SIZE], const char* dos_name) {
    char name_template[DOS_TEMPLATE_SIZE];
    NAME_PARTS parts = parts_of(dos_name);
    // The lengths are tested first because fill_field cuts without a word: "CUSTOMERS" would
    // otherwise match as "CUSTOMER".
    if (parts.name_length > DOS_NAME_FIELD || parts.extension_length > DOS_EXTENSION_FIELD ||
        !fill_field(dos_name, parts.name_length, DOS_NAME_FIELD, false, name_template) ||
        !fill_field(parts.extension, parts.extension_length, DOS_EXTENSION_FIELD, false,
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

bool LONG_NAME_MATCHES_TEMPLATE(const char search_template[DOS_TEMPLATE_SIZE],
                                const char* host_name) {
    // The last period divides here, where parts_of takes the first: "A.B.C" is name "A.B" and
    // extension "C".
    const char* period = strrchr(host_name, '.');
    size_t length = strlen(host_name);
    size_t name_length = period != nullptr ? static_cast<size_t>(period - host_name) : length;
    const char* extension = period != nullptr ? period + 1 : host_name + length;
    return part_matches_field(host_name, name_length, search_template, DOS_NAME_FIELD) &&
           part_matches_field(extension, strlen(extension), search_template + DOS_NAME_FIELD,
                              DOS_EXTENSION_FIELD);
}

bool SAME_DOS_SPELLING(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (DOS_UPPER(*a) != DOS_UPPER(*b)) {
            return false;
        }
    }
    // At least one text has ended here; they are equal only if both have, so "CUST" and "CUST1"
    // differ.
    return *a == *b;
}
