// The freestanding string routines of the DOS and Windows builds, under
// names of their own, against the host's C library.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

// Must come before the include below, so that the routines get the tested_ names used here and do
// not meet the C library's.
#define FREESTANDING_NAME(name) tested_##name
#include "../../platform/freestanding/strings.cpp"

namespace {

// The last text has bytes above 0x7F, which strcmp must order as unsigned: it sorts after "a".
const char* const TEXTS[] = {"", "a", "CUST.DB", "C:\\DATA\\CUST.F", "..\\x.y.z", "\xC3\x89T\xC3\x89"};

TEST(FreestandingStrings, AgreeWithTheCLibrary) {
    for (const char* text : TEXTS) {
        EXPECT_EQ(tested_strlen(text), strlen(text)) << text;
        // 0 must find the terminator, 0xC3 must match a char that may be negative, and 'q' is in
        // none of the texts, so both sides give null.
        for (int c : {int('.'), int('\\'), int('C'), 0, 0xC3, int('q')}) {
            EXPECT_EQ(tested_strchr(text, c), strchr(text, c)) << text << " " << c;
            EXPECT_EQ(tested_strrchr(text, c), strrchr(text, c)) << text << " " << c;
        }
        for (const char* other : TEXTS) {
            int want = strcmp(text, other);
            int got = tested_strcmp(text, other);
            // Only the sign of strcmp's result is fixed by the C standard, so the values
            // themselves are not compared.
            EXPECT_EQ(got < 0, want < 0) << text << " " << other;
            EXPECT_EQ(got == 0, want == 0) << text << " " << other;
            char joined[64] = "";
            tested_strcpy(joined, text);
            tested_strcat(joined, other);
            EXPECT_EQ(std::string(joined), std::string(text) + other);
        }
    }
}

TEST(FreestandingStrings, CopyFillAndCompareExactlyTheirCount) {
    std::vector<unsigned char> buffer(16, 0xAA);
    tested_memset(buffer.data() + 2, 0x42, 5);
    EXPECT_EQ(buffer, (std::vector<unsigned char>{0xAA, 0xAA, 0x42, 0x42, 0x42, 0x42, 0x42, 0xAA,
                                                 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
    const unsigned char source[] = {1, 2, 3, 4};
    // Copies three of the four bytes, so index 13 must keep its 0xAA.
    tested_memcpy(buffer.data() + 10, source, 3);
    EXPECT_EQ(buffer[9], 0xAA);
    EXPECT_EQ(buffer[10], 1);
    EXPECT_EQ(buffer[12], 3);
    EXPECT_EQ(buffer[13], 0xAA);
    EXPECT_EQ(tested_memcmp(source, "\x01\x02\x04", 3) < 0, true);
    // The fourth bytes differ (4 against the literal's zero), so equality shows that the compare
    // stops at its count.
    EXPECT_EQ(tested_memcmp(source, "\x01\x02\x03", 3), 0);
    EXPECT_EQ(tested_memcmp(source, "\x01\x02\x02", 3) > 0, true);
}

}  // namespace
