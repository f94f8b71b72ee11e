#include <gtest/gtest.h>

#include <string>

#include "korval.h"

namespace {

// DOS's limits: a prefix of at most 59 characters, a table file name of at
// most 69.
const size_t DOS_PATH_MAX = 59;
const size_t DOS_TABLE_NAME_MAX = 69;

struct SPLIT_CASE {
    const char* argument;
    SPLIT_RESULT result;
    const char* path;
    const char* family_name;
};

void expect_split(const SPLIT_CASE& c, const char* separators, size_t path_max,
                  size_t table_name_max) {
    char path[5000] = "untouched";
    char family_name[FAMILY_NAME_SIZE] = "untouch";
    SPLIT_RESULT result =
        SPLIT_ARGUMENT(c.argument, separators, path_max, table_name_max, path, family_name);
    EXPECT_EQ(result, c.result) << c.argument;
    if (c.result == SPLIT_OK) {
        EXPECT_STREQ(path, c.path) << c.argument;
        EXPECT_STREQ(family_name, c.family_name) << c.argument;
    }
}

TEST(SplitArgument, DosRuleEndsThePrefixAtBackslashThenColon) {
    const SPLIT_CASE cases[] = {
        {"customer.f2", SPLIT_OK, "", "customer"},
        {"CUSTOMER.*", SPLIT_OK, "", "CUSTOMER"},
        {"C:\\DATA\\CUST.F", SPLIT_OK, "C:\\DATA\\", "CUST"},
        {"A:CUST.SET", SPLIT_OK, "A:", "CUST"},
        {"C:\\V1.2\\CUST.F", SPLIT_OK, "C:\\V1.2\\", "CUST"},
        {"..\\cust.f", SPLIT_OK, "..\\", "cust"},
        {"C:DIR\\X.F", SPLIT_OK, "C:DIR\\", "X"},
        {"SUB/CUST.F", SPLIT_OK, "", "SUB/CUST"},   // '/' is part of the name on DOS
        {"\\.F", SPLIT_IMPROPER, nullptr, nullptr},
        {"A:.F", SPLIT_IMPROPER, nullptr, nullptr},
        {".F", SPLIT_IMPROPER, nullptr, nullptr},
        {"CUST", SPLIT_NO_EXTENSION, nullptr, nullptr},
        {"..\\cust", SPLIT_NO_EXTENSION, nullptr, nullptr},
        {"C:\\V1.2\\CUST", SPLIT_NO_EXTENSION, nullptr, nullptr},
        {"", SPLIT_NO_EXTENSION, nullptr, nullptr},
        {"ABCDEFGH.F", SPLIT_OK, "", "ABCDEFGH"},
        {"ABCDEFGHI.F", SPLIT_IMPROPER, nullptr, nullptr},
    };
    for (const SPLIT_CASE& c : cases) {
        expect_split(c, "\\:", DOS_PATH_MAX, DOS_TABLE_NAME_MAX);
    }
}

TEST(SplitArgument, PosixRuleEndsThePrefixAtTheLastSlash) {
    const SPLIT_CASE cases[] = {
        {"data/cust.f2", SPLIT_OK, "data/", "cust"},
        {"/srv/px/CUST.*", SPLIT_OK, "/srv/px/", "CUST"},
        {"../cust.f", SPLIT_OK, "../", "cust"},
        {"./CUST.*", SPLIT_OK, "./", "CUST"},
        {"v1.2/cust.f", SPLIT_OK, "v1.2/", "cust"},
        {"C:\\DATA\\CUST.F", SPLIT_IMPROPER, nullptr, nullptr},   // one long name here
        {"A:CUST.F", SPLIT_OK, "", "A:CUST"},
        {"../cust", SPLIT_NO_EXTENSION, nullptr, nullptr},
        {"dir/.F", SPLIT_IMPROPER, nullptr, nullptr},
        {"v1.2/", SPLIT_NO_EXTENSION, nullptr, nullptr},
    };
    for (const SPLIT_CASE& c : cases) {
        expect_split(c, "/", 4083, 4095);
    }
}

TEST(SplitArgument, DosLimitsOnPrefixAndTableName) {
    std::string prefix59 = "C:\\" + std::string(55, 'D') + "\\";
    ASSERT_EQ(prefix59.size(), 59u);
    std::string prefix60 = "C:\\" + std::string(56, 'D') + "\\";
    std::string fits = prefix59 + "ABCDEFG.F";          // 59 + 7 + ".DB" = 69: the most
    std::string too_long = prefix59 + "ABCDEFGH.F";     // 59 + 8 + ".DB" = 70
    std::string prefix_too_long = prefix60 + "A.F";
    expect_split({fits.c_str(), SPLIT_OK, prefix59.c_str(), "ABCDEFG"}, "\\:", DOS_PATH_MAX,
                 DOS_TABLE_NAME_MAX);
    expect_split({too_long.c_str(), SPLIT_IMPROPER, nullptr, nullptr}, "\\:", DOS_PATH_MAX,
                 DOS_TABLE_NAME_MAX);
    expect_split({prefix_too_long.c_str(), SPLIT_IMPROPER, nullptr, nullptr}, "\\:",
                 DOS_PATH_MAX, DOS_TABLE_NAME_MAX);
}

TEST(SplitArgument, TableNameIsNeverTakenFromBeforeItsStart) {
    // The period of a directory name must not end the table name, nor make
    // the name start inside the prefix.
    char path[100];
    char family_name[FAMILY_NAME_SIZE];
    ASSERT_EQ(SPLIT_ARGUMENT("a.b/c.d", "/", 99, 99, path, family_name), SPLIT_OK);
    EXPECT_STREQ(path, "a.b/");
    EXPECT_STREQ(family_name, "c");
}

}  // namespace
