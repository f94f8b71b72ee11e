#include <gtest/gtest.h>

#include <string>

#include "names.h"

namespace {

// TEXT as it is shown: each character by the rule, "?" for a control one.
std::string shown(const std::string& text, bool utf8) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        int n = CHARACTER_SHOWN(text.c_str() + at, utf8);
        EXPECT_NE(n, 0) << text;
        size_t length = static_cast<size_t>(n < 0 ? -n : n);
        out += n < 0 ? std::string("?") : text.substr(at, length);
        at += length;
    }
    return out;
}

TEST(CharacterShown, ControlCharactersAreShownAsQuestionMarks) {
    const struct {
        const char* text;
        const char* utf8;   // as shown where names are UTF-8
        const char* bytes;  // as shown where they are code-page bytes (DOS)
    } cases[] = {
        {"CUST.F", "CUST.F", "CUST.F"},
        {"\x1b]0;owned\x07\x1b[2J", "?]0;owned??[2J", "?]0;owned??[2J"},
        {"data\r\n   Done!\r\n", "data??   Done!??", "data??   Done!??"},
        {"a\x7f" "b\x01\x1f", "a?b??", "a?b??"},
        {" ~", " ~", " ~"},
        // C1 controls as UTF-8 (U+0080, U+009B, U+009F): one "?" each.
        {"x\xc2\x80y\xc2\x9b\xc2\x9f", "x?y??", "x\xc2\x80y\xc2\x9b\xc2\x9f"},
        // The first characters after them are shown: U+00A0, U+00E9.
        {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        // A lone 9Bh (the 8-bit CSI), Latin-1 and code page 850 bytes.
        {"\x9b" "2J", "?2J", "\x9b" "2J"},
        {"caf\xe9.db", "caf?.db", "caf\xe9.db"},
        // Three- and four-byte characters, and the sequences UTF-8 forbids:
        // overlong forms, surrogates, beyond U+10FFFF, a cut sequence.
        {"\xe2\x82\xac\xf0\x9f\x98\x80", "\xe2\x82\xac\xf0\x9f\x98\x80",
         "\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"\xc0\xaf\xe0\x80\xaf", "?????", "\xc0\xaf\xe0\x80\xaf"},
        {"\xed\xa0\x80", "???", "\xed\xa0\x80"},
        {"\xf4\x90\x80\x80\xf5", "?????", "\xf4\x90\x80\x80\xf5"},
        {"\xe2\x82", "??", "\xe2\x82"},
        {"\xe2\x82" "A", "??A", "\xe2\x82" "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(c.text, true), c.utf8) << c.text;
        EXPECT_EQ(shown(c.text, false), c.bytes) << c.text;
    }
}

}  // namespace
