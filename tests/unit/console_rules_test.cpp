#include <gtest/gtest.h>

#include <string>

#include "../../platform/windows/console_rules.h"

namespace {

TEST(WindowsKeys, OnlyKeyPressesWithMeaningCount) {
    const struct {
        bool down;
        uint16_t virtual_key;
        uint16_t character;
        int code;
    } cases[] = {
        {true, 0x59, 'y', 'y'},
        {true, 0x59, 'Y', 'Y'},
        {false, 0x59, 'y', NOT_A_KEY},         // a release
        {true, 0x43, 3, CONSOLE_BREAK_KEY},    // Ctrl-C
        {true, 0x03, 0, CONSOLE_BREAK_KEY},    // Ctrl-Break
        {false, 0x03, 0, NOT_A_KEY},           // its release
        {true, 0x1B, 0x1B, 0x1B},              // Esc
        {true, 0x5A, 0x1A, 0x1A},              // Ctrl-Z
        {true, 0x0D, '\r', '\r'},
        {true, 0x26, 0, 0},                    // up arrow: an extended key
        {true, 0x74, 0, 0},                    // F5
        {true, 0x10, 0, NOT_A_KEY},            // Shift alone
        {true, 0x11, 0, NOT_A_KEY},            // Ctrl alone
        {true, 0x12, 0, NOT_A_KEY},            // Alt alone
        {true, 0xA1, 0, NOT_A_KEY},            // right Shift
        {true, 0x14, 0, NOT_A_KEY},            // Caps Lock
        {true, 0x90, 0, NOT_A_KEY},            // Num Lock
        {true, 0x91, 0, NOT_A_KEY},            // Scroll Lock
        {true, 0x4E, 0x00F1, 0x00F1},          // a character beyond ASCII
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KEY_CODE_OF(c.down, c.virtual_key, c.character), c.code)
            << "key " << c.virtual_key << " character " << c.character;
    }
}

TEST(WindowsConsoleText, OutputNeverSplitsAUtf8Character) {
    const struct {
        std::string text;
        size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xc3\xa9", 3},             // é complete
        {"a\xc3", 1},                 // é cut after its lead byte
        {"a\xe2\x82\xac", 4},         // € complete
        {"a\xe2\x82", 1},
        {"a\xe2", 1},
        {"\xf0\x9f\x98\x80", 4},      // four-byte sequence complete
        {"\xf0\x9f\x98", 0},
        {"\x80\x80", 2},              // stray continuation bytes pass as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WHOLE_UTF8_PREFIX(c.text.data(), c.text.size()), c.whole) << c.text;
    }
}

}  // namespace
