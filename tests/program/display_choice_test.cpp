// The choice of the display system: which kinds of saver go to Wayland, and when there
// is no display at all. (The -x11 and -wayland words: tests/posix/run_options_test.cpp.)
#include "program/display_choice.h"

#include <gtest/gtest.h>

namespace {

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
