// The schemes' names and their colour tables (primary and secondary, each with a
// glow-off and a glow-on variant).
#include "color/color_scheme.h"

#include "text/ascii_case.h"

// A name's position is the value the parser returns, so the order has to follow ColorScheme:
// "Ruby" stands at index 4 and parses to 4.
const char* const kColorSchemeNames[kColorChoiceCount] = {
    "Emerald", "Lapis", "Amber", "Amethyst", "Ruby", "Random", "Cycle",
};

int32_t ParseColorSchemeName(const char* text, int8_t* scheme)
{
    // Without a match the loop falls through and *scheme keeps whatever the caller had in it.
    for (int32_t i = 0; i < kColorChoiceCount; ++i) {
        if (EqualIgnoringCase(text, kColorSchemeNames[i])) {
            *scheme = static_cast<int8_t>(i);
            return 0;
        }
    }
    return 1;
}

namespace {

// [scheme][glow]
const Vec3 kPrimary[kFixedSchemeCount][2] = {
    {{0.45f, 1.0f, 0.25f}, {0.32f, 0.7f, 0.18f}}, {{0.4f, 0.9f, 1.0f}, {0.34f, 0.77f, 0.85f}},
    {{1.0f, 0.8f, 0.35f}, {0.7f, 0.56f, 0.25f}},  {{0.5f, 0.35f, 1.0f}, {0.5f, 0.35f, 1.0f}},
    {{1.0f, 0.23f, 0.23f}, {1.0f, 0.28f, 0.28f}},
};
const Vec3 kSecondary[kFixedSchemeCount][2] = {
    {{0.75f, 1.0f, 0.3f}, {0.53f, 0.7f, 0.21f}},  {{0.15f, 0.45f, 1.0f}, {0.13f, 0.38f, 0.85f}},
    {{1.0f, 0.99f, 0.35f}, {0.7f, 0.69f, 0.25f}}, {{0.85f, 0.35f, 1.0f}, {0.85f, 0.35f, 1.0f}},
    {{1.0f, 0.35f, 0.35f}, {1.0f, 0.42f, 0.42f}},
};

}  // namespace

// Guards the table lookups below: Random (5) and Cycle (6) have no row of their own, and negative
// values are turned away too.
bool IsFixedScheme(int32_t scheme) { return scheme >= 0 && scheme < kFixedSchemeCount; }

Vec3 PrimaryColor(int32_t scheme, bool glow)
{
    // The flag picks the column, so Lapis with glow reads row 1, column 1: {0.34, 0.77, 0.85}.
    return IsFixedScheme(scheme) ? kPrimary[scheme][glow ? 1 : 0] : Vec3Zero();
}

Vec3 SecondaryColor(int32_t scheme, bool glow)
{
    return IsFixedScheme(scheme) ? kSecondary[scheme][glow ? 1 : 0] : Vec3Zero();
}
