// Vec3: the one vector type (positions, velocities, directions, RGB colours) and its
// thirteen operations. Everything is by value; nothing allocates or fails.
#pragma once

struct Vec3 {
    float x;
    float y;
    float z;
};

Vec3 Vec3Zero();
Vec3 Vec3UnitX();
Vec3 Vec3UnitY();
Vec3 Vec3UnitZ();
Vec3 Vec3Set(float x, float y, float z);
Vec3 Vec3Add(Vec3 a, Vec3 b);
// a minus b: the vector from point b to point a.
Vec3 Vec3Sub(Vec3 a, Vec3 b);
Vec3 Vec3Negate(Vec3 a);
float Vec3Dot(Vec3 a, Vec3 b);
Vec3 Vec3Scale(Vec3 v, float s);
float Vec3LengthSquared(Vec3 v);
// Unit vector along v; a vector of length exactly 0 comes back unchanged.
Vec3 Vec3Normalize(Vec3 v);
// v shortened to maxLength only when strictly longer; NaN lengths leave v as is.
Vec3 Vec3ClampLength(Vec3 v, float maxLength);
