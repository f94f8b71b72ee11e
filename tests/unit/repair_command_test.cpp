#include <gtest/gtest.h>

#include <string>

#include "layer_definitions.h"

namespace {

struct COMMAND_CASE {
    const char* pattern;
    const char* command;
};

// The command as each layer's own name and quoting make it.
template <size_t N>
void expect_commands(const COMMAND_CASE (&cases)[N], const char* program, SHELL_QUOTING quoting) {
    for (const COMMAND_CASE& c : cases) {
        char command[200] = "untouched";
        EXPECT_EQ(MAKE_REPAIR_COMMAND(program, c.pattern, quoting, command, sizeof command), OP_OK)
            << c.pattern;
        EXPECT_STREQ(command, c.command) << c.pattern;
    }
}

TEST(RepairCommand, PosixQuotesThePatternInSingleQuotesAnApostropheIncluded) {
    const COMMAND_CASE cases[] = {
        {"CUST.*", "korval 'CUST.*'"},
        {"data/CUST.*", "korval 'data/CUST.*'"},
        {"my data/CUST.F*", "korval 'my data/CUST.F*'"},
        {"o'brien/CUST.*", "korval 'o'\\''brien/CUST.*'"},
        {"''/A.*", "korval ''\\'''\\''/A.*'"},
        {"$HOME \"x\"/A.*", "korval '$HOME \"x\"/A.*'"},
    };
    expect_commands(cases, TARGET_PROGRAM_NAME, TARGET_SHELL_QUOTING);
}

TEST(RepairCommand, WindowsQuotesInDoubleQuotesOnlyForABlankOrCmdsOwnCharacters) {
    const COMMAND_CASE cases[] = {
        {"CUST.*", "KORVAL CUST.*"},
        {"DATA\\CUST.*", "KORVAL DATA\\CUST.*"},
        {"C:\\O'BRIEN\\CUST.*", "KORVAL C:\\O'BRIEN\\CUST.*"},
        {"MY DATA\\CUST.*", "KORVAL \"MY DATA\\CUST.*\""},
        {"A&B\\CUST.*", "KORVAL \"A&B\\CUST.*\""},
        {"A^B\\CUST.*", "KORVAL \"A^B\\CUST.*\""},
        {"(A)\\CUST.*", "KORVAL \"(A)\\CUST.*\""},
        {"A)\\CUST.*", "KORVAL \"A)\\CUST.*\""},
        {"A!\\CUST.*", "KORVAL \"A!\\CUST.*\""},
        {"100%\\CUST.*", "KORVAL \"100%\\CUST.*\""},
    };
    expect_commands(cases, windows_layer::TARGET_PROGRAM_NAME, windows_layer::TARGET_SHELL_QUOTING);
}

TEST(RepairCommand, DosTakesThePatternAsTyped) {
    const COMMAND_CASE cases[] = {
        {"CUST.*", "KORVAL CUST.*"},
        {"A:\\DATA\\CUST.F*", "KORVAL A:\\DATA\\CUST.F*"},
        {"O'BRIEN\\A&B.*", "KORVAL O'BRIEN\\A&B.*"},
    };
    expect_commands(cases, dos_layer::TARGET_PROGRAM_NAME, dos_layer::TARGET_SHELL_QUOTING);
}

// CMD expands %NAME% inside double quotes too: a pasted command would
// name another folder, so none is given.
TEST(RepairCommand, WindowsGivesNoCommandThatCmdWouldExpand) {
    const char* const patterns[] = {"%OS%\\CUST.*", "A%B\\C%D\\CUST.*", "%%\\CUST.*"};
    for (const char* pattern : patterns) {
        char command[200];
        EXPECT_EQ(MAKE_REPAIR_COMMAND(windows_layer::TARGET_PROGRAM_NAME, pattern,
                                      windows_layer::TARGET_SHELL_QUOTING, command, sizeof command),
                  OP_FAILED)
            << pattern;
    }
}

// A command that does not fit is no command: never one cut short.
TEST(RepairCommand, ACommandThatDoesNotFitIsRefused) {
    struct {
        const char* pattern;
        SHELL_QUOTING quoting;
        size_t fits;   // the smallest room it fits in, its zero included
    } cases[] = {
        {"CUST.*", QUOTE_NOTHING, sizeof "KORVAL CUST.*"},
        {"CUST.*", QUOTE_IN_SINGLE_QUOTES, sizeof "KORVAL 'CUST.*'"},
        {"O'B/A.*", QUOTE_IN_SINGLE_QUOTES, sizeof "KORVAL 'O'\\''B/A.*'"},
        {"A B\\A.*", QUOTE_SPECIALS_IN_DOUBLE_QUOTES, sizeof "KORVAL \"A B\\A.*\""},
    };
    for (const auto& c : cases) {
        char command[64];
        EXPECT_EQ(MAKE_REPAIR_COMMAND("KORVAL", c.pattern, c.quoting, command, c.fits), OP_OK)
            << c.pattern;
        EXPECT_EQ(strlen(command) + 1, c.fits) << c.pattern;
        EXPECT_EQ(MAKE_REPAIR_COMMAND("KORVAL", c.pattern, c.quoting, command, c.fits - 1),
                  OP_FAILED)
            << c.pattern;
    }
}

}  // namespace
