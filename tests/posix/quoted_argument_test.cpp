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
    // Forty characters pass whole and the forty-first brings the dots, so a shortened text is 43
    // long. Each control byte, 0x7f included, becomes one question mark.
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

TEST(QuotedArgument, APathIsCleanedWholeAndCutOnlyAtItsBuffer)
{
    const std::string path = "/home/u/" + std::string(60, 'p') + "\n\x1b]0;title\x07/x.reg";
    char out[256];
    CleanArgumentInto(path.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), "/home/u/" + std::string(60, 'p') + "??]0;title?/x.reg");
    // Five bytes leave room for four characters and the terminator: "def" is dropped, without
    // dots.
    char small[5];
    CleanArgumentInto("ab\tcdef", small, sizeof small);
    EXPECT_STREQ(small, "ab?c");
    // The buffer still holds "ab?c" here, so null must clear it.
    CleanArgumentInto(nullptr, small, sizeof small);
    EXPECT_STREQ(small, "");
}

}  // namespace
