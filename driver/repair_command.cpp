// The command that a survey gives for a table a repair would change, quoted
// for the target's shell so that it can be pasted as it stands.
#include <string.h>

#include "korval.h"

namespace {

// CMD's own characters: a pattern that holds one is quoted.
bool holds_cmd_special(const char* pattern) {
    for (; *pattern != '\0'; ++pattern) {
        if (strchr(" &^()!%", *pattern) != nullptr) {
            return true;
        }
    }
    return false;
}

// True when CMD could take part of PATTERN for a variable: it expands
// %NAME% even inside double quotes, so such a command is not given.
bool holds_cmd_variable(const char* pattern) {
    const char* percent = strchr(pattern, '%');
    return percent != nullptr && strchr(percent + 1, '%') != nullptr;
}

}  // namespace

RESULT MAKE_REPAIR_COMMAND(const char* program, const char* pattern, SHELL_QUOTING quoting,
                           char* command, size_t size) {
    char quote = '\0';
    if (quoting == QUOTE_IN_SINGLE_QUOTES) {
        quote = '\'';
    } else if (quoting == QUOTE_SPECIALS_IN_DOUBLE_QUOTES && holds_cmd_special(pattern)) {
        if (holds_cmd_variable(pattern)) {
            return OP_FAILED;
        }
        quote = '"';
    }
    // Every character is counted, and written while it fits.
    size_t used = 0;
    auto put = [&](char c) {
        if (used < size) {
            command[used] = c;
        }
        ++used;
    };
    for (const char* c = program; *c != '\0'; ++c) {
        put(*c);
    }
    put(' ');
    if (quote != '\0') {
        put(quote);
    }
    for (const char* c = pattern; *c != '\0'; ++c) {
        // In single quotes an apostrophe ends the quote, is quoted by a
        // backslash, and a new quote opens.
        if (quote == '\'' && *c == '\'') {
            put('\'');
            put('\\');
            put('\'');
        }
        put(*c);
    }
    if (quote != '\0') {
        put(quote);
    }
    if (used >= size) {
        return OP_FAILED;
    }
    command[used] = '\0';
    return OP_OK;
}
