/*
 * Checks how a raw command tail is cut into words, and how the tail is found behind the program
 * name in a whole command line. The table tests go through split, which supplies the buffers and
 * copies the words out for comparison; the storage test calls the splitter directly so that it can
 * watch the byte past its allowance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdtail.h"

namespace {

std::vector<std::string> split(const std::string& tail, int max_words = 16) {
    // Filled with '#' so that a word left without its terminator shows up in the comparison. The
    // words point into this buffer, hence the copies made on return.
    std::vector<char> storage(tail.size() + 1, '#');
    std::vector<char*> words(static_cast<size_t>(max_words), nullptr);
    int count = SPLIT_COMMAND_TAIL(tail.data(), tail.size(), storage.data(), words.data(),
                                   max_words);
    return std::vector<std::string>(words.begin(), words.begin() + count);
}

using WORDS = std::vector<std::string>;

TEST(CommandTail, SplitsAsDosStartUpDoes) {
    const struct {
        const char* tail;
        WORDS words;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {" CUST.*", {"CUST.*"}},
        {"  a \t\t b  ", {"a", "b"}},
        {"\"C:\\MY DATA\\CUST.F\"", {"C:\\MY DATA\\CUST.F"}},
        {"ab\"cd ef\"gh", {"ab", "cd ef", "gh"}},
        {"\"\"", {}},
        {"a \"\" b", {"a", "b"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a\\\"b c\"", {"a\"b c"}},
        {"C:\\DATA\\CUST.F", {"C:\\DATA\\CUST.F"}},
        {"x\\", {"x\\"}},
        {"\"open to the end", {"open to the end"}},
        {"\t\"a\tb\"\tc", {"a\tb", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.tail), c.words) << c.tail;
    }
}

TEST(CommandTail, StopsAtTheWordLimitWithoutOverrun) {
    EXPECT_EQ(split("a b c d", 2), (WORDS{"a", "b"}));
}

TEST(CommandTail, StorageOfLengthPlusOneIsEnough) {
    // The worst cases for storage: words ended by quotes and by the tail's end.
    for (const std::string tail : {"a\"b\"c", "\"a\"b", "a", "a\"\"b\"\"c", "\\\"\\\""}) {
        // One byte more than the splitter may use: for the tail "a" it has two, and the third must
        // still be '!'. The tail a"b"c needs its full allowance, three letters and three
        // terminators for five characters.
        std::vector<char> storage(tail.size() + 2, '#');
        storage.back() = '!';
        std::vector<char*> words(8);
        SPLIT_COMMAND_TAIL(tail.data(), tail.size(), storage.data(), words.data(), 8);
        EXPECT_EQ(storage.back(), '!') << tail;
    }
}

// A quoted program name ends at its closing quote, not at a space inside it; quotes in the tail
// itself are kept.
TEST(WindowsCommandLine, TheTailFollowsTheProgramName) {
    const struct {
        const char* command_line;
        const char* tail;
    } cases[] = {
        {"korval.exe CUST.*", "CUST.*"},
        {"\"C:\\Program Files\\KORVAL\\korval.exe\" CUST.F", "CUST.F"},
        {"\"C:\\My Tools\\korval.exe\"\t \"C:\\MY DATA\\CUST.F\"", "\"C:\\MY DATA\\CUST.F\""},
        {"korval.exe", ""},
        {"korval.exe   ", ""},
        {"\"unterminated", ""},
        {"C:\\KORVAL\\korval.exe a b", "a b"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(COMMAND_TAIL_OF(c.command_line), c.tail) << c.command_line;
    }
}

}  // namespace
