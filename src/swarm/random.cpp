// Seeded generator and its integer and real draws. The divisor is 32767, the largest
// raw draw, so both ends of a real range can occur.
#include "swarm/random.h"

namespace {
uint32_t gRandomState = 1;  // value before the first seeding
bool gSaverSeeded = false;
}  // namespace

void SeedRandom(uint32_t seed) { gRandomState = seed; }

void SeedRandomOnce(uint32_t seed)
{
    if (gSaverSeeded) return;
    gSaverSeeded = true;
    gRandomState = seed;
}

void ResetRandom()
{
    gRandomState = 1;
    gSaverSeeded = false;
}

uint32_t RandomState() { return gRandomState; }

int32_t NextRandom()
{
    gRandomState = gRandomState * 214013u + 2531011u;  // modulo 2^32 by unsigned wrap
    return static_cast<int32_t>((gRandomState >> 16) & 0x7FFFu);
}

int32_t RandomInt(int32_t lo, int32_t hi)
{
    if (!(lo < hi)) {
        return lo;
    }
    // The span is formed in 64 bits so that the widest ranges do not overflow.
    int64_t span = static_cast<int64_t>(hi) - lo + 1;
    return static_cast<int32_t>(lo + NextRandom() % span);
}

double RandomDouble(double lo, double hi)
{
    if (!(lo < hi)) {
        return lo;
    }
    double r = NextRandom();
    double value = r * (hi - lo);
    value = value / 32767.0;
    return value + lo;
}

// The same draw carried in double, rounded to float once at the end.
float RandomFloat(float lo, float hi)
{
    return static_cast<float>(RandomDouble(static_cast<double>(lo), static_cast<double>(hi)));
}
