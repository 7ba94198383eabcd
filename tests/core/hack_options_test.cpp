// Hack option words and settings overrides: what is taken out of argv, what is left,
// the values accepted and refused, and the Settings that result over stored ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/color_scheme.h"
#include "settings/settings.h"
#include "shell/hack_options.h"
#include "support/fake_store.h"

namespace {

// Drives ParseHackOptions with word lists and compares what it gives back: the result code, the
// options, the shortened argv and the error line. Parse builds the argv, makes the call and copies
// the outcome into a Parsed, so the tests need not care how long the argument strings live. The
// last test carries the parsed overrides on into ApplySettingsOverrides, over Settings loaded from
// the fake store, whose key and values have to be in place before LoadSettings runs.
struct Parsed {
    HackParseResult result;
    HackOptions options;
    std::vector<std::string> rest;  // what is left after argv[0]
    std::string error;
};

// Storage is filled completely before the first pointer into it is taken, because a growing vector
// moves its strings and would leave argv dangling.
Parsed Parse(std::vector<std::string> words)
{
    std::vector<std::string> storage = {"glimmerwing"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    // The null slot is outside argc, as in main's argv. The check after the call wants it to have
    // moved down with the words that stay.
    argv.push_back(nullptr);
    int32_t argc = static_cast<int32_t>(storage.size());

    Parsed p{};
    char error[160];
    p.result = ParseHackOptions(&argc, argv.data(), &p.options, error, sizeof error);
    // The buffer starts uninitialised and is copied on every outcome, so the parser has to leave a
    // terminated string in it even on success.
    p.error = error;
    if (p.result == HackParseOk) {
        EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
        EXPECT_STREQ(argv[0], "glimmerwing");
        for (int32_t i = 1; i < argc; ++i) p.rest.emplace_back(argv[static_cast<size_t>(i)]);
    }
    return p;
}

TEST(HackOptions, ModesAndOverridesInEitherDashForm)
{
    struct Case {
        std::vector<std::string> args;
        HackMode mode;
        uint32_t windowId;
        int32_t quantity;  // -1: not given
        int32_t color;     // -1: not given
        int32_t glow;      // -1: not given, else 0 or 1
        std::vector<std::string> rest;
    };
    // The spelling rules sit in these rows: option words and colour names ignore case, 007 is
    // decimal 7, and of -no-glow and --glow the later one wins. A word that merely begins like an
    // option, such as -rooted, is not taken.
    const Case cases[] = {
        {{}, HackModeNone, 0, -1, -1, -1, {}},
        {{"-root"}, HackModeRoot, 0, -1, -1, -1, {}},
        {{"--root"}, HackModeRoot, 0, -1, -1, -1, {}},
        {{"-window-id", "0x1e00007"}, HackModeWindowId, 0x1e00007u, -1, -1, -1, {}},
        {{"--window-id=12345"}, HackModeWindowId, 12345u, -1, -1, -1, {}},
        {{"-root", "-quantity", "0"}, HackModeRoot, 0, 0, -1, -1, {}},
        {{"--quantity=100", "-colors", "ruby"}, HackModeNone, 0, 100, Ruby, -1, {}},
        {{"-colors", "AMETHYST", "-no-glow"}, HackModeNone, 0, -1, Amethyst, 0, {}},
        {{"-no-glow", "--glow"}, HackModeNone, 0, -1, -1, 1, {}},
        {{"-quantity", "007", "-colors=Cycle"}, HackModeNone, 0, 7, Cycle, -1, {}},
        // -window is the saver's own standalone mode: left for its command line
        {{"-window", "-no-glow"}, HackModeNone, 0, -1, -1, 0, {"-window"}},
        // one-letter modes and unknown words are left for the host, in their order
        {{"/s"}, HackModeNone, 0, -1, -1, -1, {"/s"}},
        {{"/p", "1234", "-glow"}, HackModeNone, 0, -1, -1, 1, {"/p", "1234"}},
        {{"-bogus", "-root", "x"}, HackModeRoot, 0, -1, -1, -1, {"-bogus", "x"}},
        {{"-rooted", "-glowing"}, HackModeNone, 0, -1, -1, -1, {"-rooted", "-glowing"}},
        {{"-ROOT", "--No-Glow"}, HackModeRoot, 0, -1, -1, 0, {}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        Parsed p = Parse(c.args);
        ASSERT_EQ(p.result, HackParseOk) << p.error;
        EXPECT_EQ(p.options.mode, c.mode);
        EXPECT_EQ(p.options.windowId, c.windowId);
        const SettingsOverrides& o = p.options.overrides;
        // The has flags are compared in both directions, so an override nobody asked for fails as
        // well. The value is read only when its flag should be set.
        EXPECT_EQ(o.hasQuantity, c.quantity >= 0);
        if (c.quantity >= 0) {
            EXPECT_EQ(o.quantityPercent, c.quantity);
        }
        EXPECT_EQ(o.hasColorScheme, c.color >= 0);
        if (c.color >= 0) {
            EXPECT_EQ(o.colorScheme, c.color);
        }
        EXPECT_EQ(o.hasGlow, c.glow >= 0);
        if (c.glow >= 0) {
            // A wanted 0 still means hasGlow is true with glow false, which is how -no-glow
            // differs from saying nothing.
            EXPECT_EQ(o.glow, c.glow == 1);
        }
        EXPECT_EQ(p.rest, c.rest);
    }
}

// A message says "needs" when the words end before the value and "takes" when a value is there but
// refused. An empty value, as in --quantity=, counts as there.
TEST(HackOptions, BadValuesNameTheOptionAndWhatItAccepts)
{
    struct Case {
        std::vector<std::string> args;
        const char* option;
        const char* accepted;
    };
    const char* percent = "a whole percent from 0 to 100";
    const char* names = "Emerald, Lapis, Amber, Amethyst, Ruby, Random, Cycle";
    const char* id = "decimal or 0x hex, from 1 to 4294967295";
    // The numbers test the limits: 4294967296 and 0x100000000 are both one above the largest
    // 32-bit id and would wrap to 0, and the twenty-digit percent does not fit in 64 bits. -1 and
    // -5 are taken as values in spite of their dash.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Parsed p = Parse(c.args);
        EXPECT_EQ(p.result, HackParseBadValue);
        EXPECT_EQ(p.error.rfind(c.option, 0), 0u) << p.error;
        EXPECT_NE(p.error.find(c.accepted), std::string::npos) << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}

// Naming the same mode twice is refused too, and other options between the two modes make no
// difference.
TEST(HackOptions, OnlyOneDrawingMode)
{
    const std::vector<std::string> cases[] = {
        {"-window-id", "5", "-root"},
        {"-root", "--root"},
        {"-root", "-quantity", "5", "-window-id", "0x10"},
    };
    for (const std::vector<std::string>& args : cases) {
        Parsed p = Parse(args);
        EXPECT_EQ(p.result, HackParseTwoModes) << args.back();
        EXPECT_NE(p.error.find("only one of -root and -window-id"), std::string::npos) << p.error;
    }
}

// The escape byte has to come out as a question mark, and the 207-character value has to be cut
// with dots before the closing quote, since the whole message gets 160 bytes.
TEST(HackOptions, ErrorLineShowsTheValueSafelyAndFitsTheBuffer)
{
    Parsed p = Parse({"-colors", std::string("Re\x1b[2Jd") + std::string(200, 'x')});
    ASSERT_EQ(p.result, HackParseBadValue);
    EXPECT_NE(p.error.find("\"Re?[2Jd"), std::string::npos) << p.error;
    EXPECT_NE(p.error.find("...\""), std::string::npos) << p.error;
    EXPECT_EQ(p.error.find('\x1b'), std::string::npos);

    char argv0[] = "glimmerwing", word[] = "-quantity", value[] = "500";
    char* argv[] = {argv0, word, value, nullptr};
    int32_t argc = 3;
    HackOptions options{};
    // Eight bytes hold seven characters and the terminator. A cut message does not change the
    // result code.
    char tiny[8];
    EXPECT_EQ(ParseHackOptions(&argc, argv, &options, tiny, sizeof tiny), HackParseBadValue);
    EXPECT_STREQ(tiny, "-quanti");
}

TEST(HackOptions, OverridesLayOverStoredSettingsAndNeverWriteTheStore)
{
    FakeStoreReset();
    FakeStoreCreateKey();
    FakeStorePutDword("Quantity", 53);
    FakeStorePutDword("Color", Amber);
    FakeStorePutDword("Glow", 0);
    Settings stored{};
    LoadSettings(&stored);
    ASSERT_EQ(stored.quantity, static_cast<float>(53 / 100.0));

    Settings s = stored;
    SettingsOverrides none{};
    ApplySettingsOverrides(&none, &s);
    EXPECT_EQ(s.quantity, stored.quantity);
    EXPECT_EQ(s.colorScheme, Amber);
    EXPECT_FALSE(s.glow);

    Parsed p = Parse({"-root", "-colors", "lapis", "-glow"});
    ASSERT_EQ(p.result, HackParseOk);
    s = stored;
    ApplySettingsOverrides(&p.options.overrides, &s);
    EXPECT_EQ(s.quantity, stored.quantity);  // not given: the stored 53 stays
    EXPECT_EQ(s.colorScheme, Lapis);
    EXPECT_TRUE(s.glow);
    // Size and speed were neither stored nor given, so they show that the overrides leave other
    // loaded values alone.
    EXPECT_EQ(s.size, 4.0f);
    EXPECT_EQ(s.speed, 10.0f);

    // Every percent gives the float a stored Quantity of that percent gives.
    for (int32_t percent = 0; percent <= 100; ++percent) {
        FakeStorePutDword("Quantity", static_cast<uint32_t>(percent));
        Settings expected{};
        LoadSettings(&expected);
        Parsed q = Parse({"-quantity", std::to_string(percent)});
        ASSERT_EQ(q.result, HackParseOk);
        // Each pass starts from 0.53, so a percent of 0 has to count as given and not as absent.
        s = stored;
        ApplySettingsOverrides(&q.options.overrides, &s);
        EXPECT_EQ(s.quantity, expected.quantity) << percent;
        EXPECT_EQ(s.colorScheme, Amber);
        EXPECT_FALSE(s.glow);
    }
    // Only reads: the store was never opened for writing.
    EXPECT_EQ(FakeStoreLog().find("write"), std::string::npos) << FakeStoreLog();
    uint32_t color = 0;
    ASSERT_TRUE(FakeStoreGetDword("Color", &color));
    EXPECT_EQ(color, static_cast<uint32_t>(Amber));
}

}  // namespace
