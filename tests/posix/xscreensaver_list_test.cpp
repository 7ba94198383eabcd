// The edit of ~/.xscreensaver's programs list, on files in the forms the settings program
// writes and users write by hand: where Glimmerwing's entry goes and with which line
// ends, the entries that count as Glimmerwing already, and the files left alone.
#include "host/posix/xscreensaver_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The settings program's layout, as in a file it saved: a header, the list with tabs
// to its columns and disabled entries, the blank line that ends it, more resources.
const std::string kHead =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for user on Mon Jan  4 21:04:52 2027.\n"
    "\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-  GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\\\n";
const std::string kTail =
    "\n"
    "\n"
    "pointerHysteresis:  10\n"
    "authWarningSlack:   20\n";
// Glimmerwing's entry in that layout, continued or ending the list.
const std::string kOurs = "  GL: \t\t\t\t\"Glimmerwing\" glimmerwing -root\t\t    \\n\\";
const std::string kOursLast = "  GL: \t\t\t\t\"Glimmerwing\" glimmerwing -root\t\t    \\n";

struct Planned {
    ProgramsListing listing;
    std::string result;  // the file with the insertion, when one was planned
    std::string reason;
};

Planned Plan(const std::string& file, const char* command = "glimmerwing")
{
    ProgramsInsertion insertion{};
    const char* reason = nullptr;
    Planned p{};
    p.listing = PlanGlimmerwingEntry(file.data(), file.size(), command, &insertion, &reason);
    p.reason = reason != nullptr ? reason : "(null)";
    if (p.listing == ProgramsEntryPlanned) {
        EXPECT_LE(insertion.offset, file.size());
        p.result = file.substr(0, insertion.offset) + std::string(insertion.text, insertion.size) +
                   file.substr(insertion.offset);
    }
    return p;
}

TEST(XScreenSaverList, TheEntryGoesAtTheEndOfTheListAndNothingElseChanges)
{
    struct Case {
        const char* what;
        std::string file;
        std::string edited;
    };
    const Case cases[] = {
        {"the settings program's file: before the blank line that ends the list", kHead + kTail,
         kHead + kOurs + "\n" + kTail},
        {"a list that runs on to the end of the file",
         "mode:\tone\nprograms:\tGL: \"Other\" other -root \\n\\\n",
         "mode:\tone\nprograms:\tGL: \"Other\" other -root \\n\\\n" + kOurs + "\n"},
        {"the same without a line end at the end of the file", "programs:\tmaze -root \\n\\",
         "programs:\tmaze -root \\n\\\n" + kOurs},
        {"a last line that ends the list: a backslash continues it",
         "programs:\t\\\n  maze --root \\n\\\n  GL: squirtorus --root   \\n\n\nfade: True\n",
         "programs:\t\\\n  maze --root \\n\\\n  GL: squirtorus --root   \\n\\\n" + kOursLast +
             "\n\nfade: True\n"},
        {"a last entry without its \\n: it gets one", "programs: maze -root\nfade: True\n",
         "programs: maze -root\\n\\\n" + kOursLast + "\nfade: True\n"},
        {"an empty list", "programs:\nfade: True\n",
         "programs:\\\n" + kOursLast + "\nfade: True\n"},
        {"CRLF line ends are kept",
         "lock:\tFalse\r\nprograms:\t\\\r\n  maze -root \\n\\\r\n\r\nfade: True\r\n",
         "lock:\tFalse\r\nprograms:\t\\\r\n  maze -root \\n\\\r\n" + kOurs +
             "\r\n\r\nfade: True\r\n"},
        {"programs found after another resource's continued value",
         "textLiteral:\tone \\\n two\nprograms:\t\\\n  maze -root \\n\\\n\n",
         "textLiteral:\tone \\\n two\nprograms:\t\\\n  maze -root \\n\\\n" + kOurs + "\n\n"},
    };
    for (const Case& c : cases) {
        const Planned p = Plan(c.file);
        EXPECT_EQ(p.listing, ProgramsEntryPlanned) << c.what << ": " << p.reason;
        EXPECT_EQ(p.result, c.edited) << c.what;
        // Applied again, the edit finds its own entry.
        EXPECT_EQ(Plan(p.result).listing, ProgramsAlreadyListed) << c.what;
    }
}

TEST(XScreenSaverList, TheEntryRunsTheCommandItIsGivenInTheListsLayout)
{
    const std::string path = "/opt/glimmerwing-1.0/libexec/xscreensaver/glimmerwing";
    const Planned p = Plan(kHead + kTail, path.c_str());
    ASSERT_EQ(p.listing, ProgramsEntryPlanned);
    // Past column 72 already: one tab, then the four spaces.
    EXPECT_EQ(p.result,
              kHead + "  GL: \t\t\t\t\"Glimmerwing\" " + path + " -root\t    \\n\\\n" + kTail);
    EXPECT_EQ(Plan(p.result).listing, ProgramsAlreadyListed);
}

TEST(XScreenSaverList, AnEntryRunningGlimmerwingCountsEnabledOrNot)
{
    struct Case {
        const char* entry;
        bool ours;
    };
    const Case cases[] = {
        {"  GL: \t\t\t\t\"Glimmerwing\" glimmerwing -root\t\t    \\n\\\n", true},
        {"-  GL: \t\t\t\tglimmerwing -root -colors Ruby\t\t    \\n\\\n", true},
        {"-\t\t\t\t/usr/local/libexec/xscreensaver/glimmerwing -root\t\t    \\n\\\n", true},
        {"  default-n:  \"Butterflies\" glimmerwing\t    \\n\\\n", true},
        // An entry that runs on over two lines.
        {"  GL: \"Glimmerwing\" \\\n     glimmerwing -root -no-glow \\n\\\n", true},
        {"  GL: \"Glimmerwing\" otherhack -root \\n\\\n", false},
        {"  glimmerwing-old -root \\n\\\n", false},
        {"  xglimmerwing -root \\n\\\n", false},
        {"  GL: helper --hack glimmerwing \\n\\\n", false},
    };
    for (const Case& c : cases) {
        const Planned p = Plan(kHead + c.entry + kTail);
        EXPECT_EQ(p.listing, c.ours ? ProgramsAlreadyListed : ProgramsEntryPlanned) << c.entry;
    }
    // Anywhere in the list, the first entry on the resource's own line included.
    EXPECT_EQ(Plan("programs:\tGL: \"Glimmerwing\" glimmerwing -root \\n\\\n").listing,
              ProgramsAlreadyListed);
    EXPECT_EQ(Plan("programs:\t\\\n  glimmerwing -root \\n\\\n  maze -root \\n\\\n\n").listing,
              ProgramsAlreadyListed);
}

TEST(XScreenSaverList, FilesItCannotBeSureOfAreLeftAlone)
{
    struct Case {
        const char* what;
        std::string file;
        ProgramsListing listing;
    };
    const Case cases[] = {
        {"no programs resource", "timeout:\t0:10:00\nmode:\t\trandom\n", ProgramsNotFound},
        {"an empty file", "", ProgramsNotFound},
        {"the app-defaults' form of the name", "*programs:\t\\\n  maze -root \\n\n",
         ProgramsNotFound},
        {"a comment", "# programs:\t\\\n", ProgramsNotFound},
        {"inside another resource's value", "textLiteral:\tone \\\nprograms: maze -root \\n\n",
         ProgramsNotFound},
        {"two programs lists", kHead + kTail + "programs:\tmaze -root \\n\n", ProgramsUnreadable},
        {"a NUL byte", kHead + std::string("\0", 1) + kTail, ProgramsUnreadable},
        {"an unclosed quote", kHead + "  GL: \"Glimmerwing glimmerwing -root \\n\\\n" + kTail,
         ProgramsUnreadable},
    };
    for (const Case& c : cases) {
        const Planned p = Plan(c.file);
        EXPECT_EQ(p.listing, c.listing) << c.what;
        EXPECT_EQ(p.listing == ProgramsUnreadable, !p.reason.empty()) << c.what << ": " << p.reason;
    }
}

}  // namespace
