// The per-frame flight update: steering from the flocking rules and the near guard,
// motion, heading, grid placement, fading, respawn, wing beat, then the colour cycle.
// It works in place, in index order, and allocates nothing.
#include "swarm/flight.h"

#include <cmath>

#include "swarm/color_cycle.h"
#include "swarm/flocking.h"
#include "swarm/setup.h"

namespace {

constexpr float kCohesionWeight = 1.0f;
constexpr float kAlignmentWeight = 2.0f;
constexpr float kSeparationWeight = 3.0f;
constexpr double kNearGuardLimit = -0.45;
constexpr float kNearGuardWeight = 5.0f;

// Each term is cut to maxForce first, then weighted.
Vec3 SteeringTerm(Vec3 direction, float maxForce, float weight)
{
    return Vec3Scale(Vec3ClampLength(direction, maxForce), weight);
}

Vec3 SteeringOf(const Swarm* swarm, int32_t index)
{
    const Butterfly& b = swarm->butterflies[index];
    Vec3 steer = Vec3Zero();
    Vec3 cohesion;
    Vec3 alignment;
    int32_t neighbours = 0;
    ComputeCohesionAndAlignment(swarm, index, &cohesion, &alignment, &neighbours);
    if (neighbours > 0) {
        steer = Vec3Add(steer,
                        SteeringTerm(Vec3Sub(cohesion, b.position), b.maxForce, kCohesionWeight));
        steer = Vec3Add(steer, SteeringTerm(alignment, b.maxForce, kAlignmentWeight));
        int32_t close = 0;
        Vec3 separation = ComputeSeparation(swarm, index, &close);
        if (close > 0) {
            steer = Vec3Add(steer, SteeringTerm(separation, b.maxForce, kSeparationWeight));
        }
    }
    if (static_cast<double>(b.position.z) < kNearGuardLimit) {
        steer = Vec3Add(steer, SteeringTerm(Vec3UnitZ(), b.maxForce, kNearGuardWeight));
    }
    return steer;
}

bool IsOutsideFlightBox(const Swarm* swarm, Vec3 p)
{
    return p.y < swarm->minY || p.y > swarm->maxY || p.x > swarm->maxX || p.x < swarm->minX ||
           p.z > swarm->maxZ || p.z < swarm->minZ;
}

// A new random point of the box and a new spawn direction, both drawn z first.
void Respawn(const Swarm* swarm, Butterfly* b)
{
    b->position = DrawFlightBoxPoint(swarm);
    b->spawnDirection = DrawSpawnDirection();
    b->fade = 0.0f;
}

void BounceFade(Butterfly* b)
{
    if (b->fade < 0.0f) {
        b->fade = 0.0f;
        b->fadeSpeed = -b->fadeSpeed;
    }
    if (b->fade > 1.0f) {
        b->fade = 1.0f;
        b->fadeSpeed = -b->fadeSpeed;
    }
}

// Faster when climbing, slower when diving; the phase wraps at 360 degrees.
void BeatWings(Butterfly* b, float dt)
{
    Vec3 n = Vec3Normalize(b->velocity);
    float rate = static_cast<float>((static_cast<double>(n.y) * 0.5 + 0.5) * 0.000045 +
                                    (static_cast<double>(b->wingRate) + 0.000005));
    // The sum is a float, so the remainder is exact and stays below 360.
    float phase = b->wingPhase + rate * dt;
    b->wingPhase = static_cast<float>(std::fmod(static_cast<double>(phase), 360.0));
}

}  // namespace

void UpdateSwarm(Swarm* swarm, uint32_t elapsedMicroseconds)
{
    float dt = static_cast<float>(elapsedMicroseconds);
    for (int32_t i = 0; i < swarm->count; ++i) {
        Butterfly* b = &swarm->butterflies[i];
        if (b->active == 0) {
            continue;
        }
        Vec3 steer = SteeringOf(swarm, i);
        // An exactly zero sum leaves the velocity alone, unclamped.
        if (steer.x != 0.0f || steer.y != 0.0f || steer.z != 0.0f) {
            b->velocity = Vec3ClampLength(Vec3Add(b->velocity, steer), b->maxSpeed);
        }
        b->position = Vec3Add(b->position, Vec3Scale(b->velocity, dt));
        b->heading = Vec3Normalize(Vec3Set(b->velocity.x, 0.0f, b->velocity.z));
        // Placed before a possible respawn: a respawned butterfly stays listed under its
        // former cell until its next update.
        GridPlace(&swarm->grid, i, GridCellOf(b->position));
        b->fade = b->fade + b->fadeSpeed * dt;
        if (IsOutsideFlightBox(swarm, b->position) && b->fade <= 0.0f) {
            Respawn(swarm, b);
        }
        BounceFade(b);
        BeatWings(b, dt);
    }
    AdvanceColorCycle(swarm, elapsedMicroseconds);
}
