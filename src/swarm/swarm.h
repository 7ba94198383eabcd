// The simulation's records: Butterfly, Swarm and the NeighbourGrid that lists every
// butterfly under the cell of the unit cube it was last placed in.
#pragma once

#include <cstdint>

#include "math/vec3.h"

// Units: world x right, y up, z away from the viewer; time in microseconds; speeds in
// world units per microsecond; wingPhase in degrees; colours RGB in [0, 1].
struct Butterfly {
    float colorMix;   // 0 = primaryColor, 1 = secondaryColor; fixed at creation
    float fade;       // visibility, held in [0, 1]
    float fadeSpeed;  // signed change of fade per microsecond
    float wingPhase;  // degrees, [0, 360)
    float wingRate;   // own share of the wing-beat speed, degrees per microsecond
    Vec3 position;
    Vec3 spawnDirection;  // unit vector drawn at creation or the last respawn
    Vec3 heading;         // horizontal part of velocity, normalised, or zero
    Vec3 velocity;        // never longer than maxSpeed
    float maxSpeed;
    float maxForce;  // 0.01 * maxSpeed: the longest any one steering term may be
    int32_t active;  // 1 once created; 0 records are skipped
};

// One grid entry per butterfly, at the butterfly's own index, for the swarm's life.
struct GridEntry {
    int32_t index;    // the butterfly's index; never changes
    int32_t cell;     // the cell whose list holds the entry, -1 for none
    GridEntry* next;  // next entry of the same cell's list, or null at its end
};

struct NeighbourGrid {
    int32_t cellCount;      // 1000: 10 x 10 x 10 cells of width 0.1
    int32_t entryCount;     // the swarm's count
    GridEntry** cellHeads;  // per cell, the first entry of its list, or null
    GridEntry* entries;     // entryCount records
};

struct Swarm {
    float speedScale;  // nominal top speed, world units per microsecond
    float maxY;        // flight box
    float minY;
    float minX;
    float maxX;
    float maxZ;
    float minZ;
    float butterflySize;  // drawing scale of one butterfly, world units
    int32_t viewWidth;    // client size in pixels
    int32_t viewHeight;
    Vec3 primaryColor;
    Vec3 secondaryColor;
    int8_t currentScheme;    // 0..4
    int8_t nextScheme;       // 0..4, never equal to currentScheme
    uint32_t cycleClock;     // microseconds since the last change of scheme
    uint32_t cycleFadeTime;  // 5,000,000
    uint32_t cyclePeriod;    // 30,000,000
    bool cycling;            // the colour choice is Cycle
    int32_t count;           // 20 to 150
    Butterfly* butterflies;  // count records
    bool glow;
    NeighbourGrid grid;
};

// Cell number 100*i + 10*j + k of a position; outside the unit cube, the border cells.
int32_t GridCellOf(Vec3 position);
// Lists entry index at the tail of cell's list, unlinking it from its old list first.
// An index or cell out of range changes nothing; list walks are bounded by entryCount.
void GridPlace(NeighbourGrid* grid, int32_t index, int32_t cell);
