// Colour schemes: the choice enumeration, its names and the one parser of them, and the
// four colour tables.
#pragma once

#include <cstdint>

#include "math/vec3.h"

// The colour choice as stored and as listed in the dialog (position = value).
enum ColorScheme : int8_t {
    Emerald = 0,
    Lapis = 1,
    Amber = 2,
    Amethyst = 3,
    Ruby = 4,
    Random = 5,
    Cycle = 6,
};

constexpr int32_t kColorChoiceCount = 7;
// "Emerald", "Lapis", "Amber", "Amethyst", "Ruby", "Random", "Cycle".
extern const char* const kColorSchemeNames[kColorChoiceCount];
// Reads one of those names in any ASCII case; returns 0 and sets *scheme, else 1.
int32_t ParseColorSchemeName(const char* text, int8_t* scheme);

// Emerald to Ruby: the schemes that have colours.
constexpr int32_t kFixedSchemeCount = 5;
bool IsFixedScheme(int32_t scheme);

// The scheme's colours without or with glow; zero for anything but a fixed scheme.
Vec3 PrimaryColor(int32_t scheme, bool glow);
Vec3 SecondaryColor(int32_t scheme, bool glow);
