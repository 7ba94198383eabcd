// The one case-insensitive comparison: ASCII letters only, whole texts or a prefix.
#include <gtest/gtest.h>

#include <string>

#include "text/ascii_case.h"

namespace {

TEST(AsciiCase, WholeTexts)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Emerald", "emerald", true},
        {"CYCLE", "cycle", true},
        {"", "", true},
        {"window", "windows", false},  // one a prefix of the other
        {"windows", "window", false},
        {"", "a", false},
        {"[", "{", false},  // 0x5B and 0x7B differ by the case bit but are no letters
        {"@", "`", false},
        {"\xC9", "\xE9", false},  // Latin-1 letters stay as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal);
    }
}

TEST(AsciiCase, Prefixes)
{
    EXPECT_TRUE(EqualIgnoringCase("DWORD:0000", "dword:", 6));
    EXPECT_TRUE(EqualIgnoringCase("hex(b)", "HEXADECIMAL", 3));
    EXPECT_FALSE(EqualIgnoringCase("hax", "hex", 3));
    EXPECT_TRUE(EqualIgnoringCase("anything", "else", 0));
}

}  // namespace
