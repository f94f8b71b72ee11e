/*
 * Checks which file extensions KIND_OF_EXTENSION counts as family members, in either case, and
 * that near misses are refused.
 */
#include <gtest/gtest.h>

#include "korval.h"

namespace {

TEST(MemberKind, FormsReportsSettingsAndValidityChecksAreStamped) {
    const struct {
        const char* extension;
        MEMBER_KIND kind;
    } cases[] = {
        {"F", FAMILY_MEMBER},   {"f1", FAMILY_MEMBER},  {"F15", FAMILY_MEMBER},
        {"FAM", FAMILY_MEMBER}, {"R", FAMILY_MEMBER},   {"rpt", FAMILY_MEMBER},
        {"VAL", FAMILY_MEMBER}, {"val", FAMILY_MEMBER}, {"Val", FAMILY_MEMBER},
        {"SET", FAMILY_MEMBER}, {"sEt", FAMILY_MEMBER}, {"DB", NOT_A_MEMBER},
        {"PX", NOT_A_MEMBER},   {"X02", NOT_A_MEMBER},  {"VA", NOT_A_MEMBER},
        {"SE", NOT_A_MEMBER},   {"VALX", NOT_A_MEMBER}, {"", NOT_A_MEMBER},
        {"V", NOT_A_MEMBER},    {"S", NOT_A_MEMBER},    {"vAL", FAMILY_MEMBER},
        {"6AL", NOT_A_MEMBER},  {"\xd6\xc1L", NOT_A_MEMBER},   // no folding beyond a to z
    };
    // '6' lies 20h below 'V', and D6h and C1h are 'V' and 'A' with the top bit set; none of them
    // may pass for the letter.
    for (const auto& c : cases) {
        EXPECT_EQ(KIND_OF_EXTENSION(c.extension), c.kind) << '"' << c.extension << '"';
    }
}

}  // namespace
