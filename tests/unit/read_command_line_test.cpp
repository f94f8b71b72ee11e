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
        std::vector<char*> argv = {const_cast<char*>("korval")};
        for (const char* word : c.words) {
            argv.push_back(const_cast<char*>(word));
        }
        argv.push_back(nullptr);
        std::string typed;
        for (const char* word : c.words) {
            typed += std::string(word) + " ";
        }
        EXPECT_EQ(READ_COMMAND_LINE(static_cast<int>(argv.size()) - 1, argv.data(), switches),
                  c.command)
            << typed;
    }
}

TEST(CommandLine, PosixSwitchesAreGnuStyleAndCaseSensitive) {
    expect_commands(OS_SWITCHES, {
        {{}, COMMAND_USAGE},
        {{"CUST.*"}, COMMAND_RUN},
        {{"--check", "CUST.*"}, COMMAND_CHECK},
        {{"-c", "CUST.*"}, COMMAND_CHECK},
        {{"--help"}, COMMAND_HELP},
        {{"-h"}, COMMAND_HELP},
        {{"--version"}, COMMAND_VERSION},
        // One word that is no help or version switch is the run's argument.
        {{"--check"}, COMMAND_RUN},
        {{"-c"}, COMMAND_RUN},
        {{"-H"}, COMMAND_RUN},
        {{"--HELP"}, COMMAND_RUN},
        {{"--versio"}, COMMAND_RUN},
        {{"--version2"}, COMMAND_RUN},
        {{"-v"}, COMMAND_RUN},
        {{"/?"}, COMMAND_RUN},
        {{""}, COMMAND_RUN},
        // Any other shape is the usage screen.
        {{"-C", "CUST.*"}, COMMAND_USAGE},
        {{"--check=CUST.*"}, COMMAND_RUN},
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
        {{"/?"}, COMMAND_HELP},
        {{"/H"}, COMMAND_HELP},
        {{"/h"}, COMMAND_HELP},
        {{"/V"}, COMMAND_VERSION},
        {{"/v"}, COMMAND_VERSION},
        {{"/C"}, COMMAND_RUN},
        {{"/"}, COMMAND_RUN},
        {{"/VV"}, COMMAND_RUN},
        {{"-h"}, COMMAND_RUN},
        {{"--help"}, COMMAND_RUN},
        {{"/CH", "CUST.*"}, COMMAND_USAGE},
        {{"-c", "CUST.*"}, COMMAND_USAGE},
        {{"CUST.*", "/C"}, COMMAND_USAGE},
        {{"/C", "CUST.*", "CUST.F"}, COMMAND_USAGE},
        {{"/?", "CUST.*"}, COMMAND_USAGE},
    });
}

TEST(CommandLine, DosSwitchesTakeEitherCase) { expect_dos_commands(dos_layer::OS_SWITCHES); }

TEST(CommandLine, WindowsSwitchesAreDosSwitches) {
    expect_dos_commands(windows_layer::OS_SWITCHES);
}

}  // namespace
