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

// The switch that WORD spells, followed by END (the word's end, or '=' and
// a value): COMMAND_CHECK, COMMAND_RESTORE, COMMAND_HELP or COMMAND_VERSION;
// COMMAND_RUN for none.
COMMAND switch_spelled(const char* word, const SWITCH_SPELLINGS& switches, char end) {
    const char* const* groups[] = {switches.check, switches.restore, switches.help,
                                   switches.version};
    for (int group = 0; group < 4; ++group) {
        for (int i = 0; i < 2; ++i) {
            const char* spelling = groups[group][i];
            if (spelling == nullptr) {
                continue;
            }
            const char* rest = word;
            while (*spelling != '\0' &&
                   upper_if(switches.any_case, *rest) == upper_if(switches.any_case, *spelling)) {
                ++rest;
                ++spelling;
            }
            if (*spelling == '\0' && *rest == end) {
                return static_cast<COMMAND>(COMMAND_CHECK + group);
            }
        }
    }
    return COMMAND_RUN;
}

}  // namespace

COMMAND READ_COMMAND_LINE(int argc, char** argv, const SWITCH_SPELLINGS& switches) {
    if (argc == 3) {
        COMMAND spelled = switch_spelled(argv[1], switches, '\0');
        return spelled == COMMAND_CHECK || spelled == COMMAND_RESTORE ? spelled : COMMAND_USAGE;
    }
    if (argc != 2) {
        return COMMAND_USAGE;
    }
    const char* word = argv[1];
    COMMAND spelled = switch_spelled(word, switches, '\0');
    if (spelled == COMMAND_HELP || spelled == COMMAND_VERSION) {
        return spelled;
    }
    // Looks like a switch: a check without its pattern, a restore without
    // its listing; a word that begins with '-' or '/' and holds no period
    // (a pattern needs one); a switch spelling with '=' and a value.
    bool looks_like_a_switch = spelled == COMMAND_CHECK || spelled == COMMAND_RESTORE ||
                               ((word[0] == '-' || word[0] == '/') && strchr(word, '.') == nullptr) ||
                               switch_spelled(word, switches, '=') != COMMAND_RUN;
    return looks_like_a_switch ? COMMAND_USAGE : COMMAND_RUN;
}
