// The saver's command line over a table of argument lists: modes, both prefixes and
// cases, handles after ":" and as the next argument, and every kind of bad input.
#include <gtest/gtest.h>

#include <vector>

#include "saver/command_line.h"

namespace {

// An argument list the parser accepts (result 0), and what it gives.
struct Case {
    // Kept in the order they would be typed; an empty list stands for a start without arguments.
    std::vector<const char*> args;  // after the program name
    SaverMode mode;
    // 0 where the command line names no window.
    uint32_t handle;
};

// Runs the parser on args behind a made-up program name and passes its return value out through
// result. The argv vector dies on return, but it holds only pointers to string literals, so an
// errorArgument that points at one of them can still be read by the caller.
SaverCommand Parse(const std::vector<const char*>& args, int32_t* result)
{
    // Slot 0 belongs to the program name, as in main, so the tested arguments start at slot 1.
    std::vector<const char*> argv = {"glimmerwing"};
    argv.insert(argv.end(), args.begin(), args.end());
    SaverCommand command{};
    *result = ParseSaverCommandLine(static_cast<int32_t>(argv.size()), argv.data(), &command);
    return command;
}

// Builds the label shown when a table row fails. The brackets keep argument borders and spaces
// visible: "-p" and " 12" become [-p][ 12].
std::string Describe(const std::vector<const char*>& args)
{
    std::string text;
    for (const char* arg : args) text += std::string("[") + arg + "]";
    return text.empty() ? "(none)" : text;
}

TEST(CommandLine, ModesAndHandles)
{
    // A handle is optional for configure and password but not for preview, so "/c:" is accepted
    // here with handle 0 while "/p:" belongs to the table of refusals. The largest handle accepted
    // is 4294967295, the top of uint32_t.
    const Case cases[] = {
        {{}, SaverModeConfigure, 0},
        {{"/s"}, SaverModeFullScreen, 0},
        {{"-s"}, SaverModeFullScreen, 0},
        {{"/S"}, SaverModeFullScreen, 0},
        {{"-p", "1234"}, SaverModePreview, 1234},
        {{"/P", "1234"}, SaverModePreview, 1234},
        {{"/p:1234"}, SaverModePreview, 1234},
        {{"-l", "77"}, SaverModePreview, 77},
        {{"/L:77"}, SaverModePreview, 77},
        {{"-p", "0x2a00007"}, SaverModePreview, 0x2a00007},
        {{"-p:0XABCDEF"}, SaverModePreview, 0xabcdef},
        {{"-p", "4294967295"}, SaverModePreview, 4294967295u},
        {{"/c"}, SaverModeConfigure, 0},
        {{"/C"}, SaverModeConfigure, 0},
        {{"/c:4660"}, SaverModeConfigure, 4660},
        {{"-c", "4660"}, SaverModeConfigure, 4660},
        {{"/c:"}, SaverModeConfigure, 0},
        {{"/a", "99"}, SaverModePassword, 99},
        {{"-A:99"}, SaverModePassword, 99},
        {{"/a"}, SaverModePassword, 0},
        {{"-window"}, SaverModeWindow, 0},
        {{"--window"}, SaverModeWindow, 0},
        {{"-WINDOW"}, SaverModeWindow, 0},
    };
    for (const Case& c : cases) {
        int32_t result = -7;
        SaverCommand command = Parse(c.args, &result);
        SCOPED_TRACE(Describe(c.args));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(command.mode, c.mode);
        EXPECT_EQ(command.windowHandle, c.handle);
        // Success must also leave the error field at its no-error value, not just return 0.
        EXPECT_EQ(command.error, SaverCommandNoError);
    }
}

TEST(CommandLine, BadInputIsRefusedWithTheArgumentAtFault)
{
    struct Bad {
        std::vector<const char*> args;
        SaverCommandError error;
        // The text the parser must blame: the value when it stands as its own argument, the whole
        // option when the value is joined by a colon, and the option itself when the value is
        // missing.
        const char* argument;
    };
    // Several rows sit right beside an accepted form. 4294967296 and 0x100000000 are both one more
    // than a 32-bit handle can hold, and the row of 23 nines is too long even for 64 bits. After
    // "-p", the word "-s" counts as a missing window, but "-12" counts as a malformed one.
    // "window" is taken only behind dashes, so "/window" is unknown.
    const Bad cases[] = {
        {{"/x"}, SaverCommandUnknownOption, "/x"},
        {{"-"}, SaverCommandUnknownOption, "-"},
        {{"/"}, SaverCommandUnknownOption, "/"},
        {{"--"}, SaverCommandUnknownOption, "--"},
        {{"/window"}, SaverCommandUnknownOption, "/window"},
        {{"-sx"}, SaverCommandUnknownOption, "-sx"},
        {{"-windows"}, SaverCommandUnknownOption, "-windows"},
        {{"s"}, SaverCommandUnexpectedArgument, "s"},
        {{"-s", "extra"}, SaverCommandUnexpectedArgument, "extra"},
        {{"-s:12"}, SaverCommandFullScreenWindow, "-s:12"},
        {{"-s", "-p", "5"}, SaverCommandSecondMode, "-p"},
        {{"/p"}, SaverCommandMissingWindow, "/p"},
        {{"/p:"}, SaverCommandMissingWindow, "/p:"},
        {{"-p", "-s"}, SaverCommandMissingWindow, "-p"},
        {{"-p", "0"}, SaverCommandMalformedWindow, "0"},
        {{"-p", "12ab"}, SaverCommandMalformedWindow, "12ab"},
        {{"-p", "-12"}, SaverCommandMalformedWindow, "-12"},  // a value, not an option
        {{"-p", "-1"}, SaverCommandMalformedWindow, "-1"},
        {{"/p", "/7"}, SaverCommandMalformedWindow, "/7"},
        {{"-c", "-3"}, SaverCommandMalformedWindow, "-3"},
        {{"/a", "-0x10"}, SaverCommandMalformedWindow, "-0x10"},
        {{"-p", "+12"}, SaverCommandMalformedWindow, "+12"},
        {{"-p", " 12"}, SaverCommandMalformedWindow, " 12"},
        {{"-p", "0x"}, SaverCommandMalformedWindow, "0x"},
        {{"-p", "0x1g"}, SaverCommandMalformedWindow, "0x1g"},
        {{"-p:4294967296"}, SaverCommandMalformedWindow, "-p:4294967296"},
        {{"-p", "0x100000000"}, SaverCommandMalformedWindow, "0x100000000"},
        {{"-p", "99999999999999999999999"}, SaverCommandMalformedWindow, "99999999999999999999999"},
        {{"/c:abc"}, SaverCommandMalformedWindow, "/c:abc"},
        {{"/c", "12x"}, SaverCommandMalformedWindow, "12x"},
        {{"/a:0"}, SaverCommandMalformedWindow, "/a:0"},
    };
    // Each row checks three things together: the return value 1, the kind of error and the
    // argument blamed. A parser that refused the input for the wrong reason would therefore still
    // fail.
    for (const Bad& c : cases) {
        int32_t result = -7;
        SaverCommand command = Parse(c.args, &result);
        SCOPED_TRACE(Describe(c.args));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(command.error, c.error);
        // Compares the characters, not the pointers, so it does not matter which copy of the text
        // the parser hands back.
        EXPECT_STREQ(command.errorArgument, c.argument);
    }
}

}  // namespace
