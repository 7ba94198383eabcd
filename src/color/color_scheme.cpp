// The colour tables (primary and secondary, each with a glow-off and a glow-on
// variant), the choice of the starting schemes and the 30-second colour cycle.
#include "color/color_scheme.h"

#include "color/ascii_case.h"
#include "swarm/random.h"
#include "swarm/swarm.h"

const char* const kColorSchemeNames[kColorChoiceCount] = {
    "Emerald", "Lapis", "Amber", "Amethyst", "Ruby", "Random", "Cycle",
};

int32_t ParseColorSchemeName(const char* text, int8_t* scheme)
{
    for (int32_t i = 0; i < kColorChoiceCount; ++i) {
        if (EqualIgnoringCase(text, kColorSchemeNames[i])) {
            *scheme = static_cast<int8_t>(i);
            return 0;
        }
    }
    return 1;
}

namespace {

constexpr int32_t kSchemeCount = 5;

// [scheme][glow]
const Vec3 kPrimary[kSchemeCount][2] = {
    {{0.45f, 1.0f, 0.25f}, {0.32f, 0.7f, 0.18f}},
    {{0.4f, 0.9f, 1.0f}, {0.34f, 0.77f, 0.85f}},
    {{1.0f, 0.8f, 0.35f}, {0.7f, 0.56f, 0.25f}},
    {{0.5f, 0.35f, 1.0f}, {0.5f, 0.35f, 1.0f}},
    {{1.0f, 0.23f, 0.23f}, {1.0f, 0.28f, 0.28f}},
};
const Vec3 kSecondary[kSchemeCount][2] = {
    {{0.75f, 1.0f, 0.3f}, {0.53f, 0.7f, 0.21f}},
    {{0.15f, 0.45f, 1.0f}, {0.13f, 0.38f, 0.85f}},
    {{1.0f, 0.99f, 0.35f}, {0.7f, 0.69f, 0.25f}},
    {{0.85f, 0.35f, 1.0f}, {0.85f, 0.35f, 1.0f}},
    {{1.0f, 0.35f, 0.35f}, {1.0f, 0.42f, 0.42f}},
};

bool IsSchemeIndex(int32_t scheme) { return scheme >= 0 && scheme < kSchemeCount; }

Vec3 Blend(Vec3 from, Vec3 to, float t) { return Vec3Add(from, Vec3Scale(Vec3Sub(to, from), t)); }

}  // namespace

Vec3 PrimaryColor(int32_t scheme, bool glow)
{
    return IsSchemeIndex(scheme) ? kPrimary[scheme][glow ? 1 : 0] : Vec3Zero();
}

Vec3 SecondaryColor(int32_t scheme, bool glow)
{
    return IsSchemeIndex(scheme) ? kSecondary[scheme][glow ? 1 : 0] : Vec3Zero();
}

void SetUpSwarmColors(Swarm* swarm, int8_t choice, bool glow)
{
    // Random and Cycle start from a drawn scheme; so does any value that is no scheme
    // index, so that the tables are never read out of range.
    int32_t current = IsSchemeIndex(choice) ? choice : RandomInt(0, 4);
    int32_t next = RandomInt(0, 4);
    while (next == current) {
        next = RandomInt(0, 4);
    }
    swarm->currentScheme = static_cast<int8_t>(current);
    swarm->nextScheme = static_cast<int8_t>(next);
    swarm->primaryColor = PrimaryColor(current, glow);
    swarm->secondaryColor = SecondaryColor(current, glow);
    swarm->cycleClock = 0;
    swarm->cycleFadeTime = 5000000u;
    swarm->cyclePeriod = 30000000u;
    swarm->cycling = choice == Cycle;
}

void AdvanceColorCycle(Swarm* swarm, uint32_t elapsedMicroseconds)
{
    if (!swarm->cycling) {
        return;
    }
    uint32_t fadeStart = swarm->cyclePeriod - swarm->cycleFadeTime;
    swarm->cycleClock += elapsedMicroseconds;
    if (swarm->cycleClock > swarm->cyclePeriod) {
        // Switch; the overshoot is dropped and the colours land on the end of the blend.
        swarm->cycleClock = 0;
        swarm->currentScheme = swarm->nextScheme;
        swarm->primaryColor = PrimaryColor(swarm->currentScheme, swarm->glow);
        swarm->secondaryColor = SecondaryColor(swarm->currentScheme, swarm->glow);
        int32_t step = RandomInt(1, 4);
        swarm->nextScheme = static_cast<int8_t>((swarm->currentScheme + step) % kSchemeCount);
        return;
    }
    if (swarm->cycleClock > fadeStart) {
        float t = static_cast<float>(static_cast<double>(swarm->cycleClock - fadeStart) /
                                     static_cast<double>(swarm->cycleFadeTime));
        bool glow = swarm->glow;
        swarm->primaryColor = Blend(PrimaryColor(swarm->currentScheme, glow),
                                    PrimaryColor(swarm->nextScheme, glow), t);
        swarm->secondaryColor = Blend(SecondaryColor(swarm->currentScheme, glow),
                                      SecondaryColor(swarm->nextScheme, glow), t);
    }
}
