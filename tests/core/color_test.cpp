// Colour schemes: the names, their parser and the tables.
#include <gtest/gtest.h>

#include "color/color_scheme.h"
#include "support/vec3_expect.h"

namespace {

// Checks the names, the parser that turns a name into a scheme number, and the colour lookups. The
// position of a name in the table matters, so the names are compared index by index.
TEST(ColorScheme, NamesInDialogOrder)
{
    const char* expected[] = {"Emerald", "Lapis", "Amber", "Amethyst", "Ruby", "Random", "Cycle"};
    for (int i = 0; i < kColorChoiceCount; ++i) {
        EXPECT_STREQ(kColorSchemeNames[i], expected[i]);
    }
}

// The parser wants the whole name and nothing else: a missing letter, an extra one, a leading
// space or a number in digits gives 1.
TEST(ColorScheme, NamesReadInAnyCase)
{
    struct Case {
        const char* text;
        int32_t result;
        int8_t scheme;  // when read
    };
    const Case cases[] = {
        {"Emerald", 0, Emerald},
        {"lapis", 0, Lapis},
        {"AMBER", 0, Amber},
        {"aMeThYsT", 0, Amethyst},
        {"Ruby", 0, Ruby},
        {"random", 0, Random},
        {"Cycle", 0, Cycle},
        {"", 1, 0},
        {"Emeral", 1, 0},
        {"Emeralds", 1, 0},
        {" Ruby", 1, 0},
        {"0", 1, 0},
        {"6", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No name reads as -1, so finding it afterwards proves that a refused text wrote nothing.
        int8_t scheme = -1;
        EXPECT_EQ(ParseColorSchemeName(c.text, &scheme), c.result);
        EXPECT_EQ(scheme, c.result == 0 ? c.scheme : -1) << "left alone when not read";
    }
}

// The flag selects the glow variant. Amethyst looks the same in both, so its two variants are
// compared with each other instead of with numbers.
TEST(ColorScheme, TableVariants)
{
    ExpectVecEq(PrimaryColor(Amber, false), {1.0f, 0.8f, 0.35f});
    ExpectVecEq(SecondaryColor(Amber, false), {1.0f, 0.99f, 0.35f});
    ExpectVecEq(PrimaryColor(Emerald, true), {0.32f, 0.7f, 0.18f});
    ExpectVecEq(SecondaryColor(Lapis, true), {0.13f, 0.38f, 0.85f});
    ExpectVecEq(PrimaryColor(Amethyst, true), PrimaryColor(Amethyst, false));
    ExpectVecEq(SecondaryColor(Amethyst, true), SecondaryColor(Amethyst, false));
    ExpectVecEq(PrimaryColor(Ruby, true), {1.0f, 0.28f, 0.28f});  // paler with glow
    ExpectVecEq(SecondaryColor(Ruby, false), {1.0f, 0.35f, 0.35f});
    ExpectVecEq(PrimaryColor(5, false), Vec3Zero());  // no scheme index: no table read
    ExpectVecEq(SecondaryColor(-1, true), Vec3Zero());
}

}  // namespace
