/*
 * Checks how SPLIT_ARGUMENT cuts a command argument into a path prefix and a family name, and
 * which result it gives when it refuses one. Tables of SPLIT_CASE run through expect_split under
 * the separators and limits of each target, so the DOS and Windows rules are tested on whatever
 * host builds this. Separate tests build strings of exactly the limit and one character more,
 * because those lengths come from the layers' constants and not from literals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_definitions.h"

namespace {

const char* const DOS_SEPARATORS = dos_layer::TARGET_PREFIX_SEPARATORS;
const size_t DOS_PATH_MAX = dos_layer::TARGET_PATH_MAX;
const size_t DOS_TABLE_NAME_MAX = dos_layer::TARGET_TABLE_NAME_MAX;

// For a refused argument, path and family_name are nullptr, as expect_split then compares the
// result alone.
struct SPLIT_CASE {
    const char* argument;
    RESULT result;
    const char* path;
    const char* family_name;
};

void expect_split(const SPLIT_CASE& c, const char* separators, size_t path_max,
                  size_t table_name_max) {
    // Both buffers start with text no case expects, so a success that leaves one unwritten cannot
    // pass for an empty prefix.
    char path[5000] = "untouched";
    char family_name[FAMILY_NAME_SIZE] = "untouch";
    RESULT result =
        SPLIT_ARGUMENT(c.argument, separators, path_max, table_name_max, path, family_name);
    EXPECT_EQ(result, c.result) << c.argument;
    // Comparing the null expectations of a refused case would fail, as EXPECT_STREQ does not take
    // null as equal to text.
    if (c.result == OP_OK) {
        EXPECT_STREQ(path, c.path) << c.argument;
        EXPECT_STREQ(family_name, c.family_name) << c.argument;
    }
}

// A colon ends the prefix only where no backslash follows: "C:DIR\X.F" gives "C:DIR\", while
// "A:CUST.SET" gives "A:". A period counts only after the prefix, so "C:\V1.2\CUST" has no
// extension. Eight characters are the longest name accepted, and ".F" is improper because its name
// is empty.
TEST(SplitArgument, DosRuleEndsThePrefixAtBackslashThenColon) {
    const SPLIT_CASE cases[] = {
        {"customer.f2", OP_OK, "", "customer"},
        {"CUSTOMER.*", OP_OK, "", "CUSTOMER"},
        {"C:\\DATA\\CUST.F", OP_OK, "C:\\DATA\\", "CUST"},
        {"A:CUST.SET", OP_OK, "A:", "CUST"},
        {"C:\\V1.2\\CUST.F", OP_OK, "C:\\V1.2\\", "CUST"},
        {"..\\cust.f", OP_OK, "..\\", "cust"},
        {"C:DIR\\X.F", OP_OK, "C:DIR\\", "X"},
        {"SUB/CUST.F", OP_OK, "", "SUB/CUST"},   // '/' is part of the name on DOS
        {"\\.F", OP_IMPROPER_NAME, nullptr, nullptr},
        {"A:.F", OP_IMPROPER_NAME, nullptr, nullptr},
        {".F", OP_IMPROPER_NAME, nullptr, nullptr},
        {"CUST", OP_NO_EXTENSION, nullptr, nullptr},
        {"..\\cust", OP_NO_EXTENSION, nullptr, nullptr},
        {"C:\\V1.2\\CUST", OP_NO_EXTENSION, nullptr, nullptr},
        {"", OP_NO_EXTENSION, nullptr, nullptr},
        {"ABCDEFGH.F", OP_OK, "", "ABCDEFGH"},
        {"ABCDEFGHI.F", OP_IMPROPER_NAME, nullptr, nullptr},
    };
    for (const SPLIT_CASE& c : cases) {
        expect_split(c, DOS_SEPARATORS, DOS_PATH_MAX, DOS_TABLE_NAME_MAX);
        // Windows shares the DOS expectations, including '/' as part of the name.
        expect_split(c, windows_layer::TARGET_PREFIX_SEPARATORS, windows_layer::TARGET_PATH_MAX,
                     windows_layer::TARGET_TABLE_NAME_MAX);
    }
}

// Backslash and colon are ordinary characters here, so "C:\DATA\CUST" is a name of 12 characters
// and is refused for its length, while "A:CUST" has six and passes. "v1.2/" has nothing after its
// slash and so no extension; "dir/.F" has a period but an empty name.
TEST(SplitArgument, PosixRuleEndsThePrefixAtTheLastSlash) {
    const SPLIT_CASE cases[] = {
        {"data/cust.f2", OP_OK, "data/", "cust"},
        {"/srv/px/CUST.*", OP_OK, "/srv/px/", "CUST"},
        {"../cust.f", OP_OK, "../", "cust"},
        {"./CUST.*", OP_OK, "./", "CUST"},
        {"v1.2/cust.f", OP_OK, "v1.2/", "cust"},
        {"C:\\DATA\\CUST.F", OP_IMPROPER_NAME, nullptr, nullptr},   // one long name here
        {"A:CUST.F", OP_OK, "", "A:CUST"},
        {"../cust", OP_NO_EXTENSION, nullptr, nullptr},
        {"dir/.F", OP_IMPROPER_NAME, nullptr, nullptr},
        {"v1.2/", OP_NO_EXTENSION, nullptr, nullptr},
    };
    for (const SPLIT_CASE& c : cases) {
        expect_split(c, TARGET_PREFIX_SEPARATORS, TARGET_PATH_MAX, TARGET_TABLE_NAME_MAX);
    }
}

TEST(SplitArgument, DosLimitsOnPrefixAndTableName) {
    // The longest prefix, then a table name that just fits with ".DB", and
    // one character more of each.
    std::string longest = "C:\\" + std::string(DOS_PATH_MAX - 4, 'D') + "\\";
    // One 'D' more than in the longest prefix.
    std::string too_long_prefix = "C:\\" + std::string(DOS_PATH_MAX - 3, 'D') + "\\";
    ASSERT_EQ(longest.size(), DOS_PATH_MAX);
    // With limits of 59 and 69 this leaves 69 - 59 - 3 = 7 characters, the 3 being ".DB".
    std::string name(DOS_TABLE_NAME_MAX - DOS_PATH_MAX - 3, 'N');
    // Otherwise the fitting case could be refused for its family name's length and say nothing
    // about the table name limit.
    ASSERT_LE(name.size(), FAMILY_NAME_MAX);
    std::string fits = longest + name + ".F";
    std::string too_long = longest + name + "N.F";
    // The one-letter name keeps the whole table name short (60 + 1 + 3 = 64 against 69), so only
    // the prefix limit can refuse it.
    std::string prefix_too_long = too_long_prefix + "A.F";
    expect_split({fits.c_str(), OP_OK, longest.c_str(), name.c_str()}, DOS_SEPARATORS,
                 DOS_PATH_MAX, DOS_TABLE_NAME_MAX);
    expect_split({too_long.c_str(), OP_IMPROPER_NAME, nullptr, nullptr}, DOS_SEPARATORS,
                 DOS_PATH_MAX, DOS_TABLE_NAME_MAX);
    expect_split({prefix_too_long.c_str(), OP_IMPROPER_NAME, nullptr, nullptr}, DOS_SEPARATORS,
                 DOS_PATH_MAX, DOS_TABLE_NAME_MAX);
}

TEST(SplitArgument, HostedLimitsOnThePrefix) {
    // POSIX and Windows: a prefix of TARGET_PATH_MAX characters fits, one more
    // does not.
    struct HOSTED {
        const char* separators;
        size_t path_max;
        size_t table_name_max;
        char separator;
    } hosted[] = {
        {TARGET_PREFIX_SEPARATORS, TARGET_PATH_MAX, TARGET_TABLE_NAME_MAX, '/'},
        {windows_layer::TARGET_PREFIX_SEPARATORS, windows_layer::TARGET_PATH_MAX,
         windows_layer::TARGET_TABLE_NAME_MAX, '\\'},
    };
    for (const HOSTED& h : hosted) {
        std::string longest = std::string(h.path_max - 1, 'd') + h.separator;
        std::string too_long = std::string(h.path_max, 'd') + h.separator;
        std::string fits = longest + "CUSTOMER.F";
        std::string refused = too_long + "CUSTOMER.F";
        // Sized from the limit, as the longest prefix and its zero need path_max + 1 characters.
        std::vector<char> path(h.path_max + 2);
        char family_name[FAMILY_NAME_SIZE];
        EXPECT_EQ(SPLIT_ARGUMENT(fits.c_str(), h.separators, h.path_max, h.table_name_max,
                                 path.data(), family_name), OP_OK);
        EXPECT_EQ(std::string(path.data()), longest);
        EXPECT_EQ(SPLIT_ARGUMENT(refused.c_str(), h.separators, h.path_max, h.table_name_max,
                                 path.data(), family_name), OP_IMPROPER_NAME);
    }
}

TEST(SplitArgument, TableNameIsNeverTakenFromBeforeItsStart) {
    // The period of a directory name must not end the table name, nor make
    // the name start inside the prefix.
    char path[100];
    char family_name[FAMILY_NAME_SIZE];
    // ASSERT, because the buffers hold nothing readable if the split fails. The slash at index 3
    // starts the name at 4, and the period at 5 ends it, not the one at 1.
    ASSERT_EQ(SPLIT_ARGUMENT("a.b/c.d", "/", 99, 99, path, family_name), OP_OK);
    EXPECT_STREQ(path, "a.b/");
    EXPECT_STREQ(family_name, "c");
}

}  // namespace

namespace {

// DOS's own limits, as DOS's buffers hold them: a prefix of 59 characters
// (60 bytes with its zero), a table file name of 69 (70 bytes), a member's
// name of the prefix and an 8.3 name.
}  // namespace
