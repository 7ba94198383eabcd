// Vector arithmetic in single precision: each result is rounded to float as stored.
#include "math/vec3.h"

#include <cmath>

Vec3 Vec3Zero() { return {0.0f, 0.0f, 0.0f}; }
Vec3 Vec3UnitX() { return {1.0f, 0.0f, 0.0f}; }
Vec3 Vec3UnitY() { return {0.0f, 1.0f, 0.0f}; }
Vec3 Vec3UnitZ() { return {0.0f, 0.0f, 1.0f}; }
Vec3 Vec3Set(float x, float y, float z) { return {x, y, z}; }

Vec3 Vec3Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Vec3Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Vec3Negate(Vec3 a) { return {-a.x, -a.y, -a.z}; }
Vec3 Vec3Scale(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }

float Vec3Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Vec3LengthSquared(Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

Vec3 Vec3Normalize(Vec3 v)
{
    float length = std::sqrt(Vec3LengthSquared(v));
    if (length == 0.0f) {
        return v;  // no tolerance: only an exact zero is left alone
    }
    return {v.x / length, v.y / length, v.z / length};
}

Vec3 Vec3ClampLength(Vec3 v, float maxLength)
{
    // Strictly longer only; an unordered (NaN) comparison is false and keeps v.
    if (Vec3LengthSquared(v) > maxLength * maxLength) {
        return Vec3Scale(Vec3Normalize(v), maxLength);
    }
    return v;
}
