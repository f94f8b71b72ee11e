// The rule that tells from the words of the command line what the user
// asked for, with any target's switch spellings.
#include "korval.h"

namespace {

char upper_if(bool any_case, char c) {
    return any_case && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_spelling(const char* word, const char* spelling, bool any_case) {
    if (spelling == nullptr) {
        return false;
    }
    for (; *word != '\0' && *spelling != '\0'; ++word, ++spelling) {
        if (upper_if(any_case, *word) != upper_if(any_case, *spelling)) {
            return false;
        }
    }
    return *word == *spelling;
}

bool is_switch(const char* word, const char* const spellings[2], bool any_case) {
    return is_spelling(word, spellings[0], any_case) || is_spelling(word, spellings[1], any_case);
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
    return argc == 2 ? COMMAND_RUN : COMMAND_USAGE;
}
