#include <gtest/gtest.h>

#include <string>

#include "dosname.h"

namespace {

TEST(DosName, ValidNamesAreSpelledInUpperCase) {
    const struct {
        const char* host_name;
        const char* dos_name;   // nullptr: not a valid 8.3 name
    } cases[] = {
        {"cust.db", "CUST.DB"},
        {"CUST", "CUST"},
        {"Cust.F1", "CUST.F1"},
        {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"},
        {"a_b-c~1.$$$", "A_B-C~1.$$$"},
        {"!#%&'()@.^`{", "!#%&'()@.^`{"},
        {"\xe9t\xe9.db", "\xe9T\xe9.DB"},   // bytes 80h-FFh are legal and stay as they are
        {"ABCDEFGHI.DB", nullptr},
        {"CUST.FORM", nullptr},
        {"CUST.", nullptr},
        {".DB", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"", nullptr},
        {"A.B.C", nullptr},
        {"my cust.db", nullptr},
        {"cust+1.db", nullptr},
        {"CU*T.DB", nullptr},
        {"CU?T.DB", nullptr},
        {"a[1].db", nullptr},
        {"paradox-ascii.db", nullptr},
        {"to_multiple.db", nullptr},
    };
    for (const auto& c : cases) {
        char dos_name[DOS_NAME_SIZE] = "";
        bool valid = TO_DOS_NAME(c.host_name, dos_name);
        EXPECT_EQ(valid, c.dos_name != nullptr) << c.host_name;
        // The spelling is compared only when both sides call the name valid; what a refused name
        // leaves in the buffer is not checked.
        if (c.dos_name != nullptr && valid) {
            EXPECT_STREQ(dos_name, c.dos_name) << c.host_name;
        }
    }
}

TEST(DosName, TemplatesFollowDosRules) {
    const struct {
        const char* pattern;
        const char* expected;   // nullptr: the pattern matches nothing
    } cases[] = {
        {"CUST.*", "CUST    ???"},
        {"cust.f2", "CUST    F2 "},
        {"*.*", "???????????"},
        {"C*T.DB", "C???????DB "},      // what follows '*' in its field is ignored
        {"CU?T.?", "CU?T    ?  "},
        {"CUSTOMERS.DB", "CUSTOMERDB "},  // name cut to 8
        {"CUST.FORM", "CUST    FOR"},     // extension cut to 3
        {"CUST", "CUST       "},
        {".F", "        F  "},
        {"A.B.C", nullptr},
        {"CU T.DB", nullptr},
        {"CU+T.DB", nullptr},
        {"CUST.D/B", nullptr},
        {"CUSTOMERS+.DB", nullptr},       // illegal even where it would be cut off
    };
    for (const auto& c : cases) {
        char search_template[DOS_TEMPLATE_SIZE];
        bool valid = MAKE_SEARCH_TEMPLATE(c.pattern, search_template);
        EXPECT_EQ(valid, c.expected != nullptr) << c.pattern;
        if (c.expected != nullptr && valid) {
            // Compared by length, since the 8 name and 3 extension characters fill the template
            // and leave no room for a closing zero.
            EXPECT_EQ(std::string(search_template, DOS_TEMPLATE_SIZE), c.expected) << c.pattern;
        }
    }
}

// A '?' also accepts the space that pads a short field. "CU?T.?" matches "CUST", whose extension
// is all padding, but not "CUT.F", which has a space where the pattern wants T.
TEST(DosName, MatchingIgnoresCaseAndLetsQuestionMarksMatchPadding) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"CUST.*", "CUST.DB", true},   {"CUST.*", "CUST", true},
        {"CUST.*", "CUST1.DB", false}, {"cust.f?", "CUST.F", true},
        {"cust.f?", "CUST.F1", true},  {"cust.f?", "CUST.F12", false},
        {"CU?T.?", "CUST", true},      {"CU?T.?", "CUT.F", false},
        {"CUST.FORM", "CUST.FOR", true}, {"CUST.FORM", "CUST.FO", false},
        {"*.*", "A", true},            {"*", "A.B", false},
        {"*", "ABC", true},            {"C*T.DB", "CAT.DB", true},
        {"C*T.DB", "CUSTOMER.DB", true}, {"CUST.ZZZ", "CUST.DB", false},
        {".F", "CUST.F", false},       {"????????.???", "ABCDEFGH.XYZ", true},
        {"\xe9*.*", "\xe9T\xe9.DB", true}, {"\xc9*.*", "\xe9T\xe9.DB", false},
    };
    for (const auto& c : cases) {
        char search_template[DOS_TEMPLATE_SIZE];
        // A refused pattern may leave the template unfilled, so the test stops here instead of
        // matching against it.
        ASSERT_TRUE(MAKE_SEARCH_TEMPLATE(c.pattern, search_template)) << c.pattern;
        EXPECT_EQ(MATCHES_TEMPLATE(search_template, c.name), c.matches)
            << c.pattern << " against " << c.name;
    }
}

// A name that is no 8.3 name, as a survey's search for tables weighs it
// to tell of what it passes over.
TEST(DosName, ALongNameMatchesAsItsFieldsWouldInAnyCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.DB", "destination.db", true},     {"*.DB", "paradox-ascii.db", true},
        {"*.DB", "to_multiple.DB", true},     {"*.DB", "my table.db", true},
        {"*.DB", "a.b.db", true},             {"*.DB", "destination.dbx", false},
        {"*.DB", "destination.d", false},     {"*.DB", "destination", false},
        {"*.DB", "customer.db.bak", false},   {"CUST*.DB", "customers.db", true},
        {"CUST*.DB", "cus.db", false},        {"CUST????.DB", "customers.db", true},
        {"????????.DB", "customers.db", true}, {"CU?T.DB", "customers.db", false},
        {"A*.DB", "b_long_name.db", false},   {"*.D*", "long name.dbase", true},
        {"*.DB?", "long name.dbase", true},   {"*.??", "long name.dba", false},
        {"*.DB", "long name.dbase", false},   {"CUST.DB", "cust-2.db", false},
    };
    for (const auto& c : cases) {
        char search_template[DOS_TEMPLATE_SIZE];
        ASSERT_TRUE(MAKE_SEARCH_TEMPLATE(c.pattern, search_template)) << c.pattern;
        EXPECT_EQ(LONG_NAME_MATCHES_TEMPLATE(search_template, c.name), c.matches)
            << c.pattern << " against " << c.name;
    }
}

TEST(DosName, SameSpellingFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(SAME_DOS_SPELLING("cust.DB", "CUST.DB"));
    EXPECT_TRUE(SAME_DOS_SPELLING("Cust.Db", "cUST.dB"));
    // A prefix is tried on either side, so the end of each string has to count as a difference.
    EXPECT_FALSE(SAME_DOS_SPELLING("CUST.DB", "CUST.D"));
    EXPECT_FALSE(SAME_DOS_SPELLING("CUST.D", "CUST.DB"));
    EXPECT_FALSE(SAME_DOS_SPELLING("\xe9.DB", "\xc9.DB"));
    // '[' (5Bh) and '{' (7Bh) are 20h apart, just like the two cases of a letter, so folding needs
    // a range check and not only a bit mask.
    EXPECT_FALSE(SAME_DOS_SPELLING("[.DB", "{.DB"));
}

}  // namespace
