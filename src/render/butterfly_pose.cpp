// The placement, tint, alpha, yaw and wing formulas of the butterfly drawing.
#include "render/butterfly_pose.h"

#include <cmath>

namespace {

// Degrees per radian and the wing-beat scale are these rounded constants, not exact
// multiples of pi: the look of the animation was tuned with them.
const double kRadiansPerDegree = 0.017453292;
const double kWingBeatScale = 0.104719752;  // one beat per 60 degrees of wingPhase

int32_t AtLeastOne(int32_t side) { return side < 1 ? 1 : side; }

}  // namespace

ViewMultipliers ComputeViewMultipliers(int32_t viewWidth, int32_t viewHeight)
{
    const float w = static_cast<float>(AtLeastOne(viewWidth));
    const float h = static_cast<float>(AtLeastOne(viewHeight));
    if (w > h) return {1.0f, h / w};
    return {w / h, 1.0f};
}

double ComputeAspectRatio(int32_t viewWidth, int32_t viewHeight)
{
    return static_cast<double>(AtLeastOne(viewWidth)) / static_cast<double>(AtLeastOne(viewHeight));
}

Vec3 PlaceOnScreen(Vec3 position, ViewMultipliers view)
{
    const float x = (2.0f * position.x - 1.0f) * view.mx;
    const float y = (2.0f * position.y - 1.0f) * view.my;
    const float depth = 3.0f * position.z + 2.0f;
    return Vec3Set(x, y, -depth);
}

Vec3 BlendButterflyColor(Vec3 primary, Vec3 secondary, float colorMix)
{
    return Vec3Set(primary.x + (secondary.x - primary.x) * colorMix,
                   primary.y + (secondary.y - primary.y) * colorMix,
                   primary.z + (secondary.z - primary.z) * colorMix);
}

float FadeToAlpha(float fade, float frameFade) { return frameFade * (2.0f * fade - fade * fade); }

float YawFromHeading(Vec3 heading)
{
    const Vec3 flat = Vec3Set(heading.x, 0.0f, heading.z);
    const float d = Vec3Dot(flat, Vec3Negate(Vec3UnitZ()));
    // A heading a rounding step longer than 1 must not make acos return NaN.
    const double clamped = d > 1.0f ? 1.0 : d < -1.0f ? -1.0 : static_cast<double>(d);
    const float theta = static_cast<float>(std::acos(clamped) / kRadiansPerDegree);
    return flat.x > 0.0f ? theta : 360.0f - theta;
}

float WingOpeningOf(float wingPhase)
{
    return static_cast<float>((std::sin(static_cast<double>(wingPhase) * kWingBeatScale) + 1.0) *
                              0.5);
}

float WingAngleOf(float wingOpening) { return std::fmod(130.0f * wingOpening - 60.0f, 360.0f); }

float BodyOffsetOf(float wingOpening)
{
    if (wingOpening < 0.0f) return 0.0f;
    if (wingOpening > 1.0f) return 1.0f;
    const float u = 2.0f * wingOpening - 1.0f;
    return u / (u * u + 1.0f) + 0.5f;
}
