#include <gtest/gtest.h>

#include <type_traits>

#include "korval.h"

namespace {

// A result is compared with its values: it turns into no number and no
// truth value, so `if (READ_BYTE(...))` and `int done = FINDFIRST(...)`
// do not compile.
static_assert(!std::is_convertible<RESULT, bool>::value, "a result is no truth value");
static_assert(!std::is_convertible<RESULT, int>::value, "a result is no number");

TEST(Results, NoTwoResultsShareAValue) {
    const RESULT results[] = {OP_OK,           OP_NO_MORE_NAMES, OP_OUT_OF_MEMORY, OP_END_OF_FILE,
                              OP_NO_EXTENSION, OP_IMPROPER_NAME, OP_FAILED};
    for (size_t a = 0; a < sizeof results / sizeof results[0]; ++a) {
        for (size_t b = a + 1; b < sizeof results / sizeof results[0]; ++b) {
            EXPECT_NE(results[a], results[b]) << "results " << a << " and " << b;
        }
    }
}

}  // namespace
