// The swarm's colour state: the starting schemes drawn at creation and the 30-second
// cycle that cross-fades to the next scheme.
#include "swarm/color_cycle.h"

#include "color/color_scheme.h"
#include "swarm/random.h"

namespace {

Vec3 Blend(Vec3 from, Vec3 to, float t) { return Vec3Add(from, Vec3Scale(Vec3Sub(to, from), t)); }

}  // namespace

void ChooseSwarmColors(Swarm* swarm, int8_t choice, bool glow)
{
    // Random and Cycle start from a drawn scheme; so does any value that is no scheme
    // index, so that the tables are never read out of range.
    int32_t current = IsFixedScheme(choice) ? choice : RandomInt(0, 4);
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
        swarm->nextScheme = static_cast<int8_t>((swarm->currentScheme + step) % kFixedSchemeCount);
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
