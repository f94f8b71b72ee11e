// The rule that reads a saved check's or survey's listing, one line at a
// time, for the restore: the headings with their folder lines, the members
// a repair changed (out of step, empty), and the counts and totals lines
// that tell a whole listing from one cut short.  Every text of the listing
// that the rule knows stands here, once.
#include <string.h>

#include "korval.h"

namespace {

// The listing's texts, as the check and the survey print them.
const char HEADING_START[] = "KORVAL check of ";
const char HEADING_TABLE[] = " against ";
const char HEADING_END[] = ", match byte ";     // and the byte's two hex digits
const char FOLDER_LINE[] = "   in ";
const char OUT_OF_STEP_LINE[] = "   out of step   ";   // the old byte, two blanks, the name
const char EMPTY_LINE[] = "   empty             ";
const char OUT_OF_STEP_LABEL[] = "   out of step";   // the labels' words alone
const char EMPTY_LABEL[] = "   empty";
const char REASON_START[] = "  (";                   // a reason after the name, to the ")" at the end
const char COUNTS_MIDDLE[] = " out of step, ";        // in "   N in step, N out of step, ..."
const char COUNTS_END[] = " unreadable";
const char TOTALS_START[] = "   Tables checked: ";
const char NO_MEMBER_LINE[] = "   No member of the table matched.";
const char NO_MEMBER_END[] = ": no member matched";   // a survey's heading of a table with none

enum { HEX_DIGITS = 2, EXTENSION_MAX = 3 };

bool starts_with(const char* line, size_t length, const char* text) {
    size_t n = strlen(text);
    return length >= n && memcmp(line, text, n) == 0;
}

bool ends_with(const char* line, size_t length, const char* text) {
    size_t n = strlen(text);
    return length >= n && memcmp(line + length - n, text, n) == 0;
}

// The value of one upper-case hex digit, as the check prints it; -1 for
// any other character.
int hex_digit(char c) {
    for (int value = 0; value < 16; ++value) {
        if ("0123456789ABCDEF"[value] == c) {
            return value;
        }
    }
    return -1;
}

// Two hex digits at TEXT as a byte; -1 when they are not.
int hex_byte(const char* text) {
    int high = hex_digit(text[0]);
    int low = hex_digit(text[1]);
    return (high | low) < 0 ? -1 : high * 16 + low;
}

// The counts line of a block: "   N in step, N out of step, N empty, N unreadable".
bool is_counts_line(const char* line, size_t length) {
    if (!starts_with(line, length, "   ") || !ends_with(line, length, COUNTS_END)) {
        return false;
    }
    size_t n = strlen(COUNTS_MIDDLE);
    for (size_t i = 0; i + n <= length; ++i) {
        if (memcmp(line + i, COUNTS_MIDDLE, n) == 0) {
            return line[3] >= '0' && line[3] <= '9';
        }
    }
    return false;
}

// The heading's pattern and table, MIDDLE being the text between "check of "
// and ", match byte": the table must be the pattern's prefix with the
// pattern's table name (in DOS's upper case, as the search found it) and
// ".DB".  Each " against " is tried, as a name may hold one.  True, with
// the heading's parts in ITEM, when one fits.
bool split_heading(const char* middle, size_t length, const LISTING_RULES& rules,
                   LISTING_ITEM* item) {
    size_t against = strlen(HEADING_TABLE);
    for (size_t at = 0; at + against <= length; ++at) {
        if (memcmp(middle + at, HEADING_TABLE, against) != 0) {
            continue;
        }
        // The pattern's prefix ends after its last separator of the most
        // significant kind it holds.
        size_t prefix_length = 0;
        for (const char* s = rules.separators; *s != '\0' && prefix_length == 0; ++s) {
            for (size_t i = 0; i < at; ++i) {
                if (middle[i] == *s) {
                    prefix_length = i + 1;
                }
            }
        }
        size_t family_length = 0;
        while (prefix_length + family_length < at && middle[prefix_length + family_length] != '.') {
            ++family_length;
        }
        const char* table = middle + at + against;
        size_t table_length = length - at - against;
        if (family_length == 0 || family_length > FAMILY_NAME_MAX ||
            prefix_length + family_length == at ||
            table_length != prefix_length + family_length + strlen(".DB") ||
            memcmp(table, middle, prefix_length) != 0 ||
            memcmp(table + prefix_length + family_length, ".DB", 3) != 0) {
            continue;
        }
        bool same_name = true;
        for (size_t i = 0; i < family_length; ++i) {
            same_name = same_name && table[prefix_length + i] == DOS_UPPER(middle[prefix_length + i]);
        }
        if (!same_name) {
            continue;
        }
        item->prefix = table;
        item->prefix_length = prefix_length;
        item->name = table + prefix_length;
        item->name_length = family_length;
        return true;
    }
    return false;
}

// A heading: "KORVAL check of PATTERN against TABLE, match byte XX", read
// from its end.  A line that starts as one and is none is a heading
// damaged, whose block would be passed over unseen.
LISTING_LINE read_heading(const char* line, size_t length, const LISTING_RULES& rules,
                          LISTING_ITEM* item) {
    size_t start = strlen(HEADING_START);
    size_t end = strlen(HEADING_END) + HEX_DIGITS;
    if (length < start + end || !ends_with(line, length - HEX_DIGITS, HEADING_END)) {
        return LISTING_BAD_HEADING;
    }
    // A zero byte would cut the prefix or the table name short of what
    // the folder line and the table's name say.
    for (size_t i = 0; i < length; ++i) {
        if (line[i] == '\0') {
            return LISTING_BAD_HEADING;
        }
    }
    int byte = hex_byte(line + length - HEX_DIGITS);
    if (byte < 0 || !split_heading(line + start, length - start - end, rules, item)) {
        return LISTING_BAD_HEADING;
    }
    if (item->prefix_length > rules.path_max) {
        return LISTING_PREFIX_TOO_LONG;
    }
    item->byte = static_cast<unsigned char>(byte);
    return LISTING_HEADING;
}

// Whether C may stand in a member's extension as the check prints one: no
// wildcard or "?" for a character it could not show, no period or blank,
// no control character (the check shows DEL, 7Fh, as "?" too) and no
// separator of the target's or '/' (which would reach into another folder).
bool is_extension_character(char c, const LISTING_RULES& rules) {
    return static_cast<unsigned char>(c) > ' ' && c != '\x7f' && c != '?' && c != '*' && c != '.' &&
           c != '/' && strchr(rules.separators, c) == nullptr;
}

// A member line's name, NAME of LENGTH characters after the line's label,
// up to a reason: a name of the block's table with a member's extension,
// shown whole (no "?" for a character that could not be shown).
LISTING_LINE read_member_name(const char* name, size_t length, const LISTING_STATE& state,
                              const LISTING_RULES& rules, LISTING_ITEM* item) {
    size_t reason = strlen(REASON_START);
    for (size_t i = 0; i + reason <= length; ++i) {
        if (memcmp(name + i, REASON_START, reason) == 0 && name[length - 1] == ')') {
            length = i;
            break;
        }
    }
    size_t family = strlen(state.family);
    if (length <= family + 1 || memcmp(name, state.family, family) != 0 || name[family] != '.' ||
        length - family - 1 > EXTENSION_MAX) {
        return LISTING_BAD_NAME;
    }
    char extension[EXTENSION_MAX + 1] = {};
    for (size_t i = family + 1; i < length; ++i) {
        if (!is_extension_character(name[i], rules)) {
            return LISTING_BAD_NAME;
        }
        extension[i - family - 1] = name[i];
    }
    if (KIND_OF_EXTENSION(extension) != FAMILY_MEMBER) {
        return LISTING_BAD_NAME;
    }
    item->name = name;
    item->name_length = length;
    return LISTING_MEMBER;
}

// A line of a block after its folder line: a member that a repair changed,
// the counts that end the block, or a line to pass over.
LISTING_LINE read_block_line(const char* line, size_t length, LISTING_STATE* state,
                             const LISTING_RULES& rules, LISTING_ITEM* item) {
    size_t out = strlen(OUT_OF_STEP_LINE);
    if (starts_with(line, length, OUT_OF_STEP_LINE) && length > out + HEX_DIGITS + 2 &&
        memcmp(line + out + HEX_DIGITS, "  ", 2) == 0 && hex_byte(line + out) >= 0) {
        item->byte = static_cast<unsigned char>(hex_byte(line + out));
        item->empty = false;
        size_t name = out + HEX_DIGITS + 2;
        return read_member_name(line + name, length - name, *state, rules, item);
    }
    if (starts_with(line, length, EMPTY_LINE) && length > strlen(EMPTY_LINE)) {
        item->byte = 0;
        item->empty = true;
        size_t name = strlen(EMPTY_LINE);
        return read_member_name(line + name, length - name, *state, rules, item);
    }
    if (is_counts_line(line, length)) {
        state->where = LISTING_STATE::AFTER_BLOCK;
        state->complete = !state->more_than_one_check;
        return LISTING_COUNTS;
    }
    // A line with a member's label that reads as no member's (its byte in
    // lower case, a blank lost) is not passed over: its member would go
    // unrestored, unseen.
    if (starts_with(line, length, OUT_OF_STEP_LABEL) || starts_with(line, length, EMPTY_LABEL)) {
        return LISTING_BAD_NAME;
    }
    return LISTING_OTHER;
}

}  // namespace

LISTING_LINE READ_LISTING_LINE(LISTING_STATE* state, const char* line, size_t length,
                               const LISTING_RULES& rules, LISTING_ITEM* item) {
    ++state->line_number;
    if (length > 0 && line[length - 1] == '\r') {
        --length;
    }
    if (length > rules.line_max) {
        return LISTING_LINE_TOO_LONG;
    }
    *item = LISTING_ITEM();
    if (state->where == LISTING_STATE::AFTER_HEADING) {
        // The 1.4 check names the folder it read on the line after the heading.
        size_t folder = strlen(FOLDER_LINE);
        if (!starts_with(line, length, FOLDER_LINE) || length == folder) {
            return LISTING_NO_FOLDER;
        }
        item->prefix = line + folder;
        item->prefix_length = length - folder;
        state->where = LISTING_STATE::IN_BLOCK;
        return LISTING_FOLDER;
    }
    if (starts_with(line, length, HEADING_START)) {
        if (state->where == LISTING_STATE::IN_BLOCK || state->totals_seen) {
            return LISTING_CUT_SHORT;   // a block without its counts, or a second listing
        }
        // A survey's table with no member matched has its heading's words
        // before NO_MEMBER_END: a block with nothing to restore, which the
        // survey's totals must follow.
        bool no_member = ends_with(line, length, NO_MEMBER_END);
        LISTING_LINE read = read_heading(line, no_member ? length - strlen(NO_MEMBER_END) : length,
                                         rules, item);
        if (read == LISTING_HEADING) {
            state->more_than_one_check =
                no_member || state->more_than_one_check || state->blocks > 0;
            ++state->blocks;
            state->complete = false;
            if (no_member) {
                *item = LISTING_ITEM();
                return LISTING_OTHER;
            }
            memcpy(state->family, item->name, item->name_length);
            state->family[item->name_length] = '\0';
            state->where = LISTING_STATE::AFTER_HEADING;
        }
        return read;
    }
    if (state->where == LISTING_STATE::IN_BLOCK) {
        return read_block_line(line, length, state, rules, item);
    }
    if (starts_with(line, length, TOTALS_START)) {
        state->totals_seen = true;
        state->complete = true;
        return LISTING_OTHER;
    }
    // After a block, only a survey goes on (a check's listing ends with its
    // counts, or with the line that says none of them is a member).
    if (state->where == LISTING_STATE::AFTER_BLOCK && !state->totals_seen &&
        !(state->blocks == 1 && length == strlen(NO_MEMBER_LINE) &&
          starts_with(line, length, NO_MEMBER_LINE))) {
        state->more_than_one_check = true;
        state->complete = false;
    }
    return LISTING_OTHER;
}

LISTING_LINE END_OF_LISTING(const LISTING_STATE& state) {
    if (state.blocks == 0) {
        return LISTING_NO_CHECK;
    }
    return state.complete ? LISTING_OTHER : LISTING_CUT_SHORT;
}
