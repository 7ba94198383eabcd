// The echo of an argument in an error line: short, printable, cut with "...".
#include <gtest/gtest.h>

#include <string>

#include "host/posix/quoted_argument.h"

namespace {

TEST(QuotedArgument, CutsAtFortyAndCleansControlBytes)
{
    struct Case {
        std::string argument;
        std::string quoted;
    };
    const Case cases[] = {
        {"", ""},
        {"-frobnicate", "-frobnicate"},
        {std::string(40, 'x'), std::string(40, 'x')},
        {std::string(41, 'x'), std::string(40, 'x') + "..."},
        {std::string(100001, 'y'), std::string(40, 'y') + "..."},
        {"a\x1b[2Jb", "a?[2Jb"},
        {"tab\there\nline\x7f", "tab?here?line?"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 passes as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(QuoteArgument(c.argument.c_str()).text), c.quoted)
            << c.argument.size();
    }
    EXPECT_STREQ(QuoteArgument(nullptr).text, "");
}

}  // namespace
