// The run options: what is taken out of argv into the options, what is left for the
// saver's own command line, the values accepted and refused, the help that names every
// word of the table, and -help and -version found wherever they stand.
#include "host/posix/run_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "color/color_scheme.h"

namespace {

// A self-contained snapshot of one ParseRunOptions call. The argv strings it was parsed from are
// local to Parse, so everything kept here is a copy or a plain value.
struct Parsed {
    // 0 when the words were parsed, 1 when one was refused; error then holds the line that says
    // why, and rest stays empty.
    int32_t result;
    DisplayChoice displayChoice;
    // Its displayName is null in every result of Parse, whatever the words said; hasDisplay and
    // display carry that answer instead.
    SaverRequest options;
    std::vector<std::string> rest;  // what is left after argv[0]
    std::string error;
    std::string display;  // a copy: displayName points into the argv that Parse frees
    bool hasDisplay;
    bool addToXScreenSaver;
};

// The words of a case as one line, for the failure messages.
std::string Joined(const std::vector<std::string>& words)
{
    std::string line;
    // Each word is followed by a space, the last one too, so {"-root", "x"} becomes "-root x ".
    for (const std::string& word : words) line += word + " ";
    return line;
}

// Runs ParseRunOptions on an argv laid out as main receives it, with the program's name first and
// a null after the last word, and copies out what the tests compare. An error is returned, not
// reported as a failure, because many cases expect one.
Parsed Parse(std::vector<std::string> words)
{
    std::vector<std::string> storage = {"glimmerwing"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers are taken once storage has its final size. Adding a string later could move the
    // others, and the characters of a short string may move with it, which would leave argv
    // dangling.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int32_t argc = static_cast<int32_t>(storage.size());

    Parsed p{};
    RunOptions parsed{};
    char error[160];
    // argc goes in by address because the parser shortens the list in place. For {"-bogus",
    // "-root", "x"} argc goes in as 4 and comes back as 3, with argv holding "glimmerwing",
    // "-bogus", "x" and the null.
    p.result = ParseRunOptions(&argc, argv.data(), &parsed, error, sizeof error);
    // Read after a successful call too, and the buffer has no initial value, so the parser has to
    // leave a terminated string in it either way.
    p.error = error;
    p.displayChoice = parsed.display;
    p.addToXScreenSaver = parsed.addToXScreenSaver;
    p.options = parsed.request;
    p.hasDisplay = p.options.displayName != nullptr;
    // The characters are copied while storage is still alive.
    if (p.hasDisplay) p.display = p.options.displayName;
    // Cleared so that no pointer into storage leaves this function inside the returned options.
    p.options.displayName = nullptr;
    if (p.result == 0) {
        // The shortened list has to end in a null at the new argc, as an argv does, and the
        // program's name has to stay in front. These checks run in every case that parses,
        // whichever test made the call.
        EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
        EXPECT_STREQ(argv[0], "glimmerwing");
        for (int32_t i = 1; i < argc; ++i) p.rest.emplace_back(argv[static_cast<size_t>(i)]);
    }
    return p;
}

TEST(RunOptions, ModesAndOverridesInEitherDashForm)
{
    // -1 marks a value that was not given because 0 is a real answer: "-quantity 0" has to set
    // hasQuantity, and "-no-glow" has to set hasGlow with glow false.
    struct Case {
        std::vector<std::string> args;
        SaverWindowKind mode;
        uint32_t windowId;
        int32_t quantity;  // -1: not given
        int32_t color;     // -1: not given
        int32_t glow;      // -1: not given, else 0 or 1
        std::vector<std::string> rest;
    };
    // The rows also fix how words match: in any letter case, with one dash or two, the value after
    // "=" or as the next word, and as whole words, so "-rooted" is not -root. Of "-no-glow --glow"
    // the later one holds, and "007" is the percent 7.
    const Case cases[] = {
        {{}, SaverWindowFullScreen, 0, -1, -1, -1, {}},
        {{"-root"}, SaverWindowHackRoot, 0, -1, -1, -1, {}},
        {{"--root"}, SaverWindowHackRoot, 0, -1, -1, -1, {}},
        {{"-window-id", "0x1e00007"}, SaverWindowHackGiven, 0x1e00007u, -1, -1, -1, {}},
        {{"--window-id=12345"}, SaverWindowHackGiven, 12345u, -1, -1, -1, {}},
        {{"-root", "-quantity", "0"}, SaverWindowHackRoot, 0, 0, -1, -1, {}},
        {{"--quantity=100", "-colors", "ruby"}, SaverWindowFullScreen, 0, 100, Ruby, -1, {}},
        {{"-colors", "AMETHYST", "-no-glow"}, SaverWindowFullScreen, 0, -1, Amethyst, 0, {}},
        {{"-no-glow", "--glow"}, SaverWindowFullScreen, 0, -1, -1, 1, {}},
        {{"-quantity", "007", "-colors=Cycle"}, SaverWindowFullScreen, 0, 7, Cycle, -1, {}},
        // -window is the saver's own standalone mode: left for its command line
        {{"-window", "-no-glow"}, SaverWindowFullScreen, 0, -1, -1, 0, {"-window"}},
        // one-letter modes and unknown words are left for the host, in their order
        {{"/s"}, SaverWindowFullScreen, 0, -1, -1, -1, {"/s"}},
        {{"/p", "1234", "-glow"}, SaverWindowFullScreen, 0, -1, -1, 1, {"/p", "1234"}},
        {{"-bogus", "-root", "x"}, SaverWindowHackRoot, 0, -1, -1, -1, {"-bogus", "x"}},
        {{"-rooted", "-glowing"}, SaverWindowFullScreen, 0, -1, -1, -1, {"-rooted", "-glowing"}},
        {{"-ROOT", "--No-Glow"}, SaverWindowHackRoot, 0, -1, -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        Parsed p = Parse(c.args);
        // The assertion ends the whole test at the first row refused, since the options of a
        // failed parse say nothing worth comparing.
        ASSERT_EQ(p.result, 0) << p.error;
        EXPECT_EQ(p.options.kind, c.mode);
        EXPECT_EQ(p.options.window, c.windowId);
        const SettingsOverrides& o = p.options.overrides;
        EXPECT_EQ(o.hasQuantity, c.quantity >= 0);
        // The value is compared just where the row gives one; otherwise the has flag being false
        // is the whole expectation.
        if (c.quantity >= 0) {
            EXPECT_EQ(o.quantityPercent, c.quantity);
        }
        EXPECT_EQ(o.hasColorScheme, c.color >= 0);
        if (c.color >= 0) {
            EXPECT_EQ(o.colorScheme, c.color);
        }
        EXPECT_EQ(o.hasGlow, c.glow >= 0);
        if (c.glow >= 0) {
            EXPECT_EQ(o.glow, c.glow == 1);
        }
        EXPECT_EQ(p.rest, c.rest);
    }
}

// -x11 and -wayland are taken out before any other word, wherever they stand and after
// "/" too, as whole words: never another word's value, never with "=".
TEST(RunOptions, DisplayWordsAreTakenFirstWhereverTheyStand)
{
    struct Case {
        std::vector<std::string> args;
        DisplayChoice display;
        std::vector<std::string> rest;
        const char* error;  // the start of the error line; null: parsed
    };
    // In {"-quantity", "-x11", "40"} taking out -x11 first leaves "-quantity 40", which parses. In
    // {"-display", "-wayland"} it leaves -display without a value, hence "needs". In the last row
    // the two display words conflict, and that is reported ahead of the percent 500, which is out
    // of range as well.
    const Case cases[] = {
        {{"-s"}, DisplayChoiceAuto, {"-s"}, nullptr},
        {{"-wayland", "-s"}, DisplayChoiceWayland, {"-s"}, nullptr},
        {{"/s", "/X11"}, DisplayChoiceX11, {"/s"}, nullptr},
        {{"-quantity", "40", "--Wayland", "-s"}, DisplayChoiceWayland, {"-s"}, nullptr},
        {{"-x11", "-x11"}, DisplayChoiceX11, {}, nullptr},
        {{"-quantity", "-x11", "40"}, DisplayChoiceX11, {}, nullptr},
        {{"-waylandx", "x11", "-x1", "-x11=1", "/root"},
         DisplayChoiceAuto,
         {"-waylandx", "x11", "-x1", "-x11=1", "/root"},
         nullptr},
        {{"-display", "-wayland"}, DisplayChoiceWayland, {}, "-display needs"},
        {{"-x11", "-s", "-wayland"}, DisplayChoiceAuto, {}, "-x11 and -wayland exclude each other"},
        {{"-quantity", "500", "/wayland", "-x11"},
         DisplayChoiceAuto,
         {},
         "-x11 and -wayland exclude each other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        Parsed p = Parse(c.args);
        // The display and rest columns of a refused row are not compared, so their values there
        // carry no meaning.
        if (c.error != nullptr) {
            EXPECT_EQ(p.result, 1);
            // rfind from position 0 can match at the very start or not at all, which makes this a
            // test for a prefix.
            EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
            continue;
        }
        ASSERT_EQ(p.result, 0) << p.error;
        EXPECT_EQ(p.displayChoice, c.display);
        EXPECT_EQ(p.rest, c.rest);
    }
}

// The verb tells two failures apart: "needs" when no word follows the option, "takes" when a value
// is there but refused. An empty value counts as given, so "--quantity=" and an empty next word
// both get "takes".
TEST(RunOptions, BadValuesNameTheOptionAndWhatItAccepts)
{
    struct Case {
        std::vector<std::string> args;
        const char* option;
        const char* accepted;
    };
    const char* percent = "a whole percent from 0 to 100";
    const char* names = "Emerald, Lapis, Amber, Amethyst, Ruby, Random, Cycle";
    const char* id = "decimal or 0x hex, from 1 to 4294967295";
    // Several values sit just past a limit: 0x100000000 and 4294967296 are the same number, one
    // more than 32 bits hold, and twenty nines do not fit in 64 bits, so a number that overflows
    // must not wrap into the range. " 50" and "12ab" show that the whole word has to be digits.
    const Case cases[] = {
        {{"-quantity"}, "-quantity needs", percent},
        {{"-quantity", "101"}, "-quantity takes", percent},
        {{"-quantity", "-1"}, "-quantity takes", percent},
        {{"-quantity", "50.5"}, "-quantity takes", percent},
        {{"-quantity", ""}, "-quantity takes", percent},
        {{"-quantity", " 50"}, "-quantity takes", percent},
        {{"-quantity", "99999999999999999999"}, "-quantity takes", percent},
        {{"--quantity="}, "-quantity takes", percent},
        {{"-colors", "Teal"}, "-colors takes", names},
        {{"-colors", "Rub"}, "-colors takes", names},
        {{"-root", "-colors"}, "-colors needs", names},
        {{"-window-id"}, "-window-id needs", id},
        {{"-window-id", "0"}, "-window-id takes", id},
        {{"-window-id", "0x"}, "-window-id takes", id},
        {{"-window-id", "0x100000000"}, "-window-id takes", id},
        {{"-window-id", "4294967296"}, "-window-id takes", id},
        {{"-window-id", "12ab"}, "-window-id takes", id},
        {{"-window-id", "-5"}, "-window-id takes", id},
        {{"-glow=yes"}, "-glow takes", "no value"},
        {{"-fps=1"}, "-fps takes", "no value"},
        {{"-delay"}, "-delay needs", "whole microseconds from 0 to 10000000"},
        {{"-delay", "10000001"}, "-delay takes", "whole microseconds from 0 to 10000000"},
        {{"-delay", "-5"}, "-delay takes", "whole microseconds"},
        {{"-delay", "1e4"}, "-delay takes", "whole microseconds"},
        {{"-display"}, "-display needs", "an X display name"},
        {{"-display="}, "-display takes", "an X display name"},
        {{"-visual", "purple"}, "-visual takes", "a visual id, default, best"},
        {{"-visual", "0"}, "-visual takes", "a visual id"},
        {{"-visual"}, "-visual needs", "a visual id"},
    };
    for (const Case& c : cases) {
        // The last word names the row; back() needs at least one word, so a row with empty args
        // cannot be added here.
        SCOPED_TRACE(c.args.back());
        Parsed p = Parse(c.args);
        EXPECT_EQ(p.result, 1);
        EXPECT_EQ(p.error.rfind(c.option, 0), 0u) << p.error;
        EXPECT_NE(p.error.find(c.accepted), std::string::npos) << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}

TEST(RunOptions, WindowIdWinsOverRootAndIsGivenOnce)
{
    // The settings program's preview runs "-root --window-id W".
    const std::vector<std::string> wins[] = {
        {"-root", "--window-id", "0x2a"},
        {"-window-id", "42", "-root"},
        {"-root", "-quantity", "5", "-window-id", "0x2a", "--root"},
    };
    for (const std::vector<std::string>& args : wins) {
        Parsed p = Parse(args);
        ASSERT_EQ(p.result, 0) << p.error;
        EXPECT_EQ(p.options.kind, SaverWindowHackGiven);
        // 0x2a is 42, so the hex and decimal rows share one expected id.
        EXPECT_EQ(p.options.window, 42u);
    }
    // A second id is refused instead of replacing the first, although -root may be repeated, as
    // the third row above does.
    Parsed twice = Parse({"-window-id", "5", "-window-id", "6"});
    EXPECT_EQ(twice.result, 1);
    EXPECT_NE(twice.error.find("-window-id: give it once"), std::string::npos) << twice.error;
}

TEST(RunOptions, StandardHackOptions)
{
    struct Case {
        std::vector<std::string> args;
        uint32_t delay;
        bool delayGiven;  // the interval is the user's, not the default
        bool fps;
        const char* display;  // null: not given
    };
    // "-delay 10000" gives the same interval as no -delay, and delayGiven alone tells them apart.
    // The rows with -visual, -install, -noinstall and -mono expect the same fields as the empty
    // row: these words are accepted and consumed, even -install beside -noinstall.
    const Case cases[] = {
        {{}, 10000, false, false, nullptr},
        {{"-delay", "20000"}, 20000, true, false, nullptr},
        {{"-delay", "10000"}, 10000, true, false, nullptr},
        {{"--delay=0"}, 0, true, false, nullptr},
        {{"-delay", "10000000", "-fps"}, 10000000, true, true, nullptr},
        {{"-FPS", "-display", ":7"}, 10000, false, true, ":7"},
        {{"--display=host:0.1"}, 10000, false, false, "host:0.1"},
        {{"-visual", "0x21", "-install", "-noinstall", "-mono"}, 10000, false, false, nullptr},
        {{"-visual", "default"}, 10000, false, false, nullptr},
        {{"-visual=Best"}, 10000, false, false, nullptr},
        {{"-visual", "TrueColor"}, 10000, false, false, nullptr},
        {{"-visual", "33"}, 10000, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        Parsed p = Parse(c.args);
        ASSERT_EQ(p.result, 0) << p.error;
        EXPECT_EQ(p.options.frameIntervalUs, c.delay);
        EXPECT_EQ(p.options.frameIntervalGiven, c.delayGiven);
        EXPECT_EQ(p.options.showFrameRate, c.fps);
        EXPECT_EQ(p.hasDisplay, c.display != nullptr);
        // The guard is needed because comparing a std::string with a null pointer is undefined.
        if (c.display != nullptr) {
            EXPECT_EQ(p.display, c.display);
        }
        EXPECT_TRUE(p.rest.empty());
    }
}

TEST(RunOptions, XScreenSaverAddIsTakenAsAWordOfItsOwn)
{
    for (const char* word : {"-xscreensaver-add", "--XScreenSaver-Add"}) {
        Parsed p = Parse({word});
        EXPECT_EQ(p.result, 0) << word << ": " << p.error;
        EXPECT_TRUE(p.addToXScreenSaver) << word;
        EXPECT_TRUE(p.rest.empty()) << word;
    }
    EXPECT_FALSE(Parse({"-root"}).addToXScreenSaver);
    Parsed valued = Parse({"-xscreensaver-add=1"});
    EXPECT_EQ(valued.result, 1);
    EXPECT_EQ(valued.error, "-xscreensaver-add takes no value, not \"1\"");
    // With a slash the word is left for the saver's own command line, unlike /x11, which is taken.
    Parsed slash = Parse({"/xscreensaver-add"});
    EXPECT_FALSE(slash.addToXScreenSaver);
    EXPECT_EQ(slash.rest, std::vector<std::string>{"/xscreensaver-add"});
}

TEST(RunOptions, ErrorLineShowsTheValueSafelyAndFitsTheBuffer)
{
    // The value is 207 characters long, more than Parse's error buffer of 160, so it has to be
    // shortened with "..." before the closing quote. Its escape byte has to come out as "?", so
    // that printing the line cannot send a control sequence to a terminal.
    Parsed p = Parse({"-colors", std::string("Re\x1b[2Jd") + std::string(200, 'x')});
    ASSERT_EQ(p.result, 1);
    EXPECT_NE(p.error.find("\"Re?[2Jd"), std::string::npos) << p.error;
    EXPECT_NE(p.error.find("...\""), std::string::npos) << p.error;
    EXPECT_EQ(p.error.find('\x1b'), std::string::npos);

    // Called directly because Parse has a fixed error buffer. The words are writable arrays, as
    // argv holds pointers to non-const characters, and argc leaves out the null.
    char argv0[] = "glimmerwing", word[] = "-quantity", value[] = "500";
    char* argv[] = {argv0, word, value, nullptr};
    int32_t argc = 3;
    RunOptions options{};
    char tiny[8];
    EXPECT_EQ(ParseRunOptions(&argc, argv, &options, tiny, sizeof tiny), 1);
    // Seven characters and the terminator fill the 8 bytes.
    EXPECT_STREQ(tiny, "-quanti");
}

// Whether text names option as a word of its own (not inside -no-glow or -noinstall).
bool NamesWord(const char* text, const std::string& option)
{
    // A dash counts as part of a word, so "-window" is not found in "-window-id", nor "-root" in
    // "--root". The cast is needed because isalnum is undefined for negative char values.
    auto wordByte = [](char c) { return c == '-' || std::isalnum(static_cast<unsigned char>(c)); };
    for (const char* at = std::strstr(text, option.c_str()); at != nullptr;
         at = std::strstr(at + 1, option.c_str())) {
        // The start of the text is tested first so that at[-1] is never read in front of it. After
        // a match at the very end, the byte behind it is the terminator, which ends a word.
        if ((at == text || !wordByte(at[-1])) && !wordByte(at[option.size()])) return true;
    }
    return false;
}

TEST(RunOptions, TheUsageLineAndTheHelpNameEveryWord)
{
    int32_t rows = 0;
    // A null marks the end of the table, and rows finishes as the number of words seen. The check
    // after the loop keeps an empty table from passing unnoticed.
    for (const char* word = RunOptionWord(0); word != nullptr; word = RunOptionWord(++rows)) {
        std::string option = std::string("-") + word;
        EXPECT_TRUE(NamesWord(kUsageLine, option)) << option;
        EXPECT_TRUE(NamesWord(kHelpText, option)) << option;
    }
    EXPECT_GT(rows, 0);
    // The first newline has to be the last byte, so the usage text is exactly one line and ends
    // with its newline.
    EXPECT_EQ(std::strchr(kUsageLine, '\n'), kUsageLine + std::strlen(kUsageLine) - 1);
}

TEST(RunOptions, HelpAndVersionAreFoundWhereverTheyStand)
{
    struct Case {
        std::vector<std::string> args;
        bool help;
        bool version;
    };
    // Both searches ignore what the words around them mean: "-help" counts where -display would
    // take it as its value, and after the refused "-quantity 500". A slash, a value after "=" or a
    // third dash makes it a different word.
    const Case cases[] = {
        {{"-help"}, true, false},
        {{"--HELP"}, true, false},
        {{"-root", "-Help"}, true, false},
        {{"-display", "-help"}, true, false},
        {{"-quantity", "500", "--help"}, true, false},
        {{"-version"}, false, true},
        {{"--Version"}, false, true},
        {{"-bogus", "-VERSION"}, false, true},
        {{"-display", "--version"}, false, true},
        {{"-version", "-help"}, true, true},  // the program prints the help
        {{}, false, false},
        {{"/help", "/version"}, false, false},
        {{"-help=1", "-version=1"}, false, false},
        {{"-helpme", "help", "-versions", "version", "---version"}, false, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = {"glimmerwing"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        int32_t argc = static_cast<int32_t>(storage.size());
        // Both questions are put to the same argv and answered independently, so "-version -help"
        // is true for each.
        EXPECT_EQ(AsksForHelp(argc, argv.data()), c.help) << Joined(c.args);
        EXPECT_EQ(AsksForVersion(argc, argv.data()), c.version) << Joined(c.args);
    }
}

}  // namespace
