// Where and how one butterfly is drawn: the formulas of the drawing, kept free of
// OpenGL so that they can be checked on their own.
#pragma once

#include <cstdint>

#include "math/vec3.h"

// Scales that keep the unit square in the window's proportions: the longer side gets
// 1, the shorter its ratio to the longer. Sizes below 1 count as 1 (no division by 0).
struct ViewMultipliers {
    float mx;
    float my;
};
ViewMultipliers ComputeViewMultipliers(int32_t viewWidth, int32_t viewHeight);
// Width over height as a double, both sides at least 1, for the perspective.
double ComputeAspectRatio(int32_t viewWidth, int32_t viewHeight);

// Eye-space point (X, Y, -Z) at which a butterfly at position is drawn.
Vec3 PlaceOnScreen(Vec3 position, ViewMultipliers view);
// The butterfly's tint between the scheme's two colours.
Vec3 BlendButterflyColor(Vec3 primary, Vec3 secondary, float colorMix);
// Alpha from the butterfly's fade: frameFade * (2 fade - fade^2).
float FadeToAlpha(float fade, float frameFade);
// Rotation about y, degrees, that turns the model towards its horizontal heading.
float YawFromHeading(Vec3 heading);
// How far the wings are open, 0..1, from the wing-beat phase in degrees.
float WingOpeningOf(float wingPhase);
// Angle of each wing about the hinge, degrees, for an opening in 0..1.
float WingAngleOf(float wingOpening);
// How far the body moves back as the wings open, 0..1.
float BodyOffsetOf(float wingOpening);
