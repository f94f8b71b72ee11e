// The rule that tells from the words of the command line what the user
// asked for, with any target's switch spellings.  A single word that looks
// like a switch is the usage screen, never a pattern: a mistyped or
// forgotten switch must not start a repair.
#include <string.h>

#include "korval.h"

namespace {

char upper_if(bool any_case, char c) {
    return any_case && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// What follows in WORD after the one of SPELLINGS it begins with; null when
// it begins with neither.
const char* after_switch(const char* word, const char* const spellings[2], bool any_case) {
    for (int i = 0; i < 2; ++i) {
        const char* spelling = spellings[i];
        if (spelling == nullptr) {
            continue;
        }
        const char* rest = word;
        while (*spelling != '\0' && upper_if(any_case, *rest) == upper_if(any_case, *spelling)) {
            ++rest;
            ++spelling;
        }
        if (*spelling == '\0') {
            return rest;
        }
    }
    return nullptr;
}

// True when WORD is one of SPELLINGS, or (with FOLLOWED_BY '=') one of them
// followed by '=' and anything.
bool is_switch(const char* word, const char* const spellings[2], bool any_case,
               char followed_by = '\0') {
    const char* rest = after_switch(word, spellings, any_case);
    return rest != nullptr && *rest == followed_by;
}

// A word that can be no pattern because it looks like a switch: one that
// begins with '-' or '/' and holds no period (a pattern needs one), or one
// that begins with a switch spelling and '='.
bool looks_like_a_switch(const char* word, const SWITCH_SPELLINGS& switches) {
    if ((word[0] == '-' || word[0] == '/') && strchr(word, '.') == nullptr) {
        return true;
    }
    const char* const* groups[] = {switches.check, switches.help, switches.version};
    for (const char* const* spellings : groups) {
        if (is_switch(word, spellings, switches.any_case, '=')) {
            return true;
        }
    }
    return false;
}

}  // namespace

COMMAND READ_COMMAND_LINE(int argc, char** argv, const SWITCH_SPELLINGS& switches) {
    if (argc == 3 && is_switch(argv[1], switches.check, switches.any_case)) {
        return COMMAND_CHECK;
    }
    if (argc == 2 && is_switch(argv[1], switches.help, switches.any_case)) {
        return COMMAND_HELP;
    }
    if (argc == 2 && is_switch(argv[1], switches.version, switches.any_case)) {
        return COMMAND_VERSION;
    }
    return argc == 2 && !looks_like_a_switch(argv[1], switches) ? COMMAND_RUN : COMMAND_USAGE;
}
