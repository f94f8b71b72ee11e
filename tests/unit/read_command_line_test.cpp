#include <gtest/gtest.h>

#include <vector>

#include "layer_definitions.h"

namespace {

struct COMMAND_CASE {
    std::vector<const char*> words;   // after the program's name
    COMMAND command;
};

void expect_commands(const SWITCH_SPELLINGS& switches, const std::vector<COMMAND_CASE>& cases) {
    for (const COMMAND_CASE& c : cases) {
        // The words are string literals, so the casts hold only as long as READ_COMMAND_LINE does
        // not write to its arguments.
        std::vector<char*> argv = {const_cast<char*>("korval")};
        for (const char* word : c.words) {
            argv.push_back(const_cast<char*>(word));
        }
        argv.push_back(nullptr);
        std::string typed;
        for (const char* word : c.words) {
            typed += std::string(word) + " ";
        }
        // The closing null pointer is not counted: "--check CUST.*" makes four pointers and a
        // count of 3.
        EXPECT_EQ(READ_COMMAND_LINE(static_cast<int>(argv.size()) - 1, argv.data(), switches),
                  c.command)
            << typed;
    }
}

TEST(CommandLine, PosixSwitchesAreGnuStyleAndCaseSensitive) {
    expect_commands(TARGET_SWITCHES, {
        {{}, COMMAND_USAGE},
        {{"CUST.*"}, COMMAND_RUN},
        {{"--check", "CUST.*"}, COMMAND_CHECK},
        {{"-c", "CUST.*"}, COMMAND_CHECK},
        {{"--restore", "before.txt"}, COMMAND_RESTORE},
        {{"--restore", "CUST.*"}, COMMAND_RESTORE},
        {{"--help"}, COMMAND_HELP},
        {{"-h"}, COMMAND_HELP},
        {{"--version"}, COMMAND_VERSION},
        // One word that looks like a switch, with no period, is never a
        // pattern: it is the usage screen.
        {{"--check"}, COMMAND_USAGE},
        {{"-c"}, COMMAND_USAGE},
        {{"--restore"}, COMMAND_USAGE},
        {{"-H"}, COMMAND_USAGE},
        {{"--HELP"}, COMMAND_USAGE},
        {{"--versio"}, COMMAND_USAGE},
        {{"--version2"}, COMMAND_USAGE},
        {{"-V"}, COMMAND_USAGE},
        {{"/?"}, COMMAND_USAGE},
        {{"-"}, COMMAND_USAGE},
        {{"/"}, COMMAND_USAGE},
        // A switch spelling and '=' is no pattern, with or without a period.
        {{"--check=CUST.*"}, COMMAND_USAGE},
        {{"-c=CUST.F"}, COMMAND_USAGE},
        {{"--help="}, COMMAND_USAGE},
        {{"--version=1.2"}, COMMAND_USAGE},
        {{"--restore=before.txt"}, COMMAND_USAGE},
        // Any other word is the run's argument, a period making it a pattern.
        {{"-x.f"}, COMMAND_RUN},
        {{"/data/cust.f"}, COMMAND_RUN},
        {{"--checkCUST.F"}, COMMAND_RUN},
        {{"--CHECK=CUST.F"}, COMMAND_RUN},
        {{"cust"}, COMMAND_RUN},
        {{""}, COMMAND_RUN},
        // Any other shape is the usage screen.
        {{"-C", "CUST.*"}, COMMAND_USAGE},
        // No short form: -r reads as "recursive" to a POSIX user.
        {{"-r", "before.txt"}, COMMAND_USAGE},
        {{"--RESTORE", "before.txt"}, COMMAND_USAGE},
        {{"--restor", "before.txt"}, COMMAND_USAGE},
        {{"--restore", "before.txt", "after.txt"}, COMMAND_USAGE},
        {{"/R", "before.txt"}, COMMAND_USAGE},
        {{"CUST.*", "--check"}, COMMAND_USAGE},
        {{"--check", "CUST.*", "CUST.F"}, COMMAND_USAGE},
        {{"--", "CUST.*"}, COMMAND_USAGE},
        {{"-ch", "CUST.*"}, COMMAND_USAGE},
        {{"--help", "CUST.*"}, COMMAND_USAGE},
        {{"--version", "CUST.*"}, COMMAND_USAGE},
        {{"/C", "CUST.*"}, COMMAND_USAGE},
    });
}

void expect_dos_commands(const SWITCH_SPELLINGS& switches) {
    expect_commands(switches, {
        {{"CUST.*"}, COMMAND_RUN},
        {{"/C", "CUST.*"}, COMMAND_CHECK},
        {{"/c", "CUST.*"}, COMMAND_CHECK},
        {{"/R", "BEFORE.TXT"}, COMMAND_RESTORE},
        {{"/r", "before.txt"}, COMMAND_RESTORE},
        {{"/?"}, COMMAND_HELP},
        {{"/H"}, COMMAND_HELP},
        {{"/h"}, COMMAND_HELP},
        {{"/V"}, COMMAND_VERSION},
        {{"/v"}, COMMAND_VERSION},
        {{"/C"}, COMMAND_USAGE},
        {{"/R"}, COMMAND_USAGE},
        {{"/R=BEFORE.TXT"}, COMMAND_USAGE},
        {{"/RE", "BEFORE.TXT"}, COMMAND_USAGE},
        {{"--restore", "BEFORE.TXT"}, COMMAND_USAGE},
        {{"/R", "BEFORE.TXT", "CUST.*"}, COMMAND_USAGE},
        {{"/"}, COMMAND_USAGE},
        {{"/VV"}, COMMAND_USAGE},
        {{"/X"}, COMMAND_USAGE},
        {{"-h"}, COMMAND_USAGE},
        {{"--help"}, COMMAND_USAGE},
        {{"--version"}, COMMAND_USAGE},
        {{"/c=CUST.*"}, COMMAND_USAGE},
        {{"/V=A.B"}, COMMAND_USAGE},
        {{"/CUST.F"}, COMMAND_RUN},
        {{"-x.f"}, COMMAND_RUN},
        {{"CUST"}, COMMAND_RUN},
        {{"/CH", "CUST.*"}, COMMAND_USAGE},
        {{"-c", "CUST.*"}, COMMAND_USAGE},
        {{"CUST.*", "/C"}, COMMAND_USAGE},
        {{"/C", "CUST.*", "CUST.F"}, COMMAND_USAGE},
        {{"/?", "CUST.*"}, COMMAND_USAGE},
    });
}

TEST(CommandLine, DosSwitchesTakeEitherCase) { expect_dos_commands(dos_layer::TARGET_SWITCHES); }

TEST(CommandLine, WindowsSwitchesAreDosSwitches) {
    expect_dos_commands(windows_layer::TARGET_SWITCHES);
}

}  // namespace
