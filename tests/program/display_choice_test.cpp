// The choice of the display system: the -x11 and -wayland words taken out of the
// command line, which kinds of saver go to Wayland, and when there is no display at all.
#include "program/display_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TakeCase {
    std::vector<std::string> arguments;  // after the program's name
    DisplayChoice choice;
    std::vector<std::string> left;
};

TEST(DisplayChoice, WordsAreTakenOutOfTheCommandLine)
{
    const TakeCase cases[] = {
        {{"-s"}, DisplayChoiceAuto, {"-s"}},
        {{"-wayland", "-s"}, DisplayChoiceWayland, {"-s"}},
        {{"/s", "/X11"}, DisplayChoiceX11, {"/s"}},
        {{"-quantity", "40", "--Wayland", "-s"}, DisplayChoiceWayland, {"-quantity", "40", "-s"}},
        {{"-x11", "-s", "-wayland"}, DisplayChoiceConflict, {"-s"}},
        {{"-x11", "-x11"}, DisplayChoiceX11, {}},
        {{"-waylandx", "x11", "-x1"}, DisplayChoiceAuto, {"-waylandx", "x11", "-x1"}},
        {{}, DisplayChoiceAuto, {}},
    };
    for (const TakeCase& c : cases) {
        std::vector<std::string> storage = c.arguments;
        std::vector<char*> argv{const_cast<char*>("glimmerwing")};
        for (std::string& argument : storage) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int32_t argc = static_cast<int32_t>(argv.size()) - 1;
        DisplayChoice choice = TakeDisplayChoice(&argc, argv.data());
        std::vector<std::string> left;
        for (int32_t i = 1; i < argc; ++i) left.push_back(argv[i]);
        std::string what = c.arguments.empty() ? "(nothing)" : c.arguments[0] + "...";
        EXPECT_EQ(choice, c.choice) << what;
        EXPECT_EQ(left, c.left) << what;
        EXPECT_EQ(argv[argc], nullptr) << what;
    }
}

int gAsked = 0;
bool Answers() { return ++gAsked, true; }
bool Silent() { return ++gAsked, false; }

struct UseCase {
    DisplayChoice choice;
    bool waylandForm;  // full screen or -window
    bool (*compositor)();
    bool wayland;
    bool asks;  // whether the compositor is asked at all
};

TEST(DisplayChoice, OnlyKindsWithAWaylandFormGoToAnAnsweringCompositor)
{
    const UseCase cases[] = {
        {DisplayChoiceAuto, true, Answers, true, true},
        {DisplayChoiceAuto, true, Silent, false, true},
        {DisplayChoiceAuto, false, Answers, false, false},
        {DisplayChoiceX11, true, Answers, false, false},
        {DisplayChoiceWayland, true, Silent, true, false},
        {DisplayChoiceWayland, false, Silent, true, false},  // main then says it has no form
    };
    for (const UseCase& c : cases) {
        gAsked = 0;
        EXPECT_EQ(UseWayland(c.choice, c.waylandForm, c.compositor), c.wayland)
            << c.choice << " " << c.waylandForm;
        EXPECT_EQ(gAsked > 0, c.asks) << c.choice << " " << c.waylandForm;
    }
}

struct NamedCase {
    DisplayChoice choice;
    const char* wayland;  // $WAYLAND_DISPLAY
    const char* x11;      // -display, else $DISPLAY
    bool none;
};

TEST(DisplayChoice, NoDisplayOnlyWhenNeitherIsNamedAndNoneForced)
{
    const NamedCase cases[] = {
        {DisplayChoiceAuto, nullptr, nullptr, true},
        {DisplayChoiceAuto, "", "", true},
        {DisplayChoiceAuto, "wayland-1", nullptr, false},
        {DisplayChoiceAuto, nullptr, ":0", false},
        {DisplayChoiceAuto, "", ":0", false},
        {DisplayChoiceX11, nullptr, nullptr, false},  // the forced host says what it lacks
        {DisplayChoiceWayland, nullptr, nullptr, false},
    };
    for (const NamedCase& c : cases) {
        EXPECT_EQ(NoDisplayNamed(c.choice, c.wayland, c.x11), c.none)
            << c.choice << " " << (c.wayland ? c.wayland : "null") << " "
            << (c.x11 ? c.x11 : "null");
    }
}

}  // namespace
