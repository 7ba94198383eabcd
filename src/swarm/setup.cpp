// Building the swarm from plain numbers: the flight box, the colours, the grid, and the
// butterflies with their 12 draws each in a fixed order.
#include "swarm/setup.h"

#include "color/color_scheme.h"
#include "platform.h"
#include "swarm/color_cycle.h"
#include "swarm/random.h"
#include "swarm/swarm_storage.h"

// Turns plain numbers into a ready Swarm: CreateSwarm stores the settings and the flight box, has
// the colours chosen, then builds the grid and the butterflies. Box and grid must be ready before
// InitButterfly runs, because it draws a position from the one and lists the butterfly in the
// other. The draws share one random sequence, so their order decides what a given seed produces. A
// failed allocation returns 1 and leaves the arrays obtained so far in the swarm, where
// DestroySwarm can free them.
int8_t ResolveColorChoice(int8_t colorScheme)
{
    // Random lies inside the range accepted below, so it has to be caught first or it would pass
    // through unresolved.
    if (colorScheme == Random) {
        return static_cast<int8_t>(RandomInt(0, 4));
    }
    if (colorScheme < Emerald || colorScheme > Cycle) {
        return Cycle;  // the store's rule for values it does not know
    }
    return colorScheme;
}

void ReportDiagnostic(int32_t level, const char* format, int32_t value)
{
    PlatformDiagnostic(level, format, value);
}

int32_t CreateNeighbourGrid(NeighbourGrid* grid, int32_t cells, int32_t entries)
{
    if (cells < 0) {
        cells = 0;
    }
    if (entries < 0) {
        entries = 0;
    }
    grid->cellCount = cells;
    grid->entryCount = 0;
    grid->cellHeads = nullptr;
    grid->entries = nullptr;
    if (cells > 0) {
        grid->cellHeads = static_cast<GridEntry**>(
            AllocateSwarmStorage(static_cast<size_t>(cells), sizeof(GridEntry*)));
        if (grid->cellHeads == nullptr) {
            // The count returns to 0 with the missing array, so it never promises cells that
            // cannot be read.
            grid->cellCount = 0;
            return 1;
        }
    }
    grid->entryCount = entries;
    if (entries > 0) {
        grid->entries = static_cast<GridEntry*>(
            AllocateSwarmStorage(static_cast<size_t>(entries), sizeof(GridEntry)));
        if (grid->entries == nullptr) {
            grid->entryCount = 0;
            return 1;
        }
    }
    for (int32_t c = 0; c < cells; ++c) {
        grid->cellHeads[c] = nullptr;
    }
    for (int32_t i = 0; i < entries; ++i) {
        // Zeroed memory would claim cell 0 for the entry; -1 marks it as being in no list until
        // GridPlace links it.
        grid->entries[i] = GridEntry{i, -1, nullptr};
    }
    return 0;
}

Vec3 DrawFlightBoxPoint(const Swarm* swarm)
{
    // One statement per draw fixes the order z, y, x; draws written as arguments of Vec3Set could
    // be evaluated in any order.
    float z = static_cast<float>(RandomDouble(swarm->minZ, swarm->maxZ));
    float y = static_cast<float>(RandomDouble(swarm->minY, swarm->maxY));
    float x = static_cast<float>(RandomDouble(swarm->minX, swarm->maxX));
    return Vec3Set(x, y, z);
}

Vec3 DrawSpawnDirection()
{
    float dz = static_cast<float>(RandomDouble(-1.0, 1.0));
    // The bound holds before normalising, so when dx and dz both come out small the unit vector
    // can still be steep.
    float dy = static_cast<float>(RandomDouble(-0.15, 0.15));
    float dx = static_cast<float>(RandomDouble(-1.0, 1.0));
    return Vec3Normalize(Vec3Set(dx, dy, dz));
}

void InitButterfly(Swarm* swarm, int32_t index, float fadeSpeed)
{
    Butterfly* b = &swarm->butterflies[index];
    b->colorMix = RandomFloat(0.0f, 1.0f);
    b->fade = RandomFloat(0.0f, 1.0f);
    b->fadeSpeed = fadeSpeed;

    b->position = DrawFlightBoxPoint(swarm);
    b->spawnDirection = DrawSpawnDirection();

    b->maxSpeed = RandomFloat(swarm->speedScale * 0.95f, swarm->speedScale * 1.05f);
    b->maxForce = static_cast<float>(static_cast<double>(b->maxSpeed) * 0.01);
    // The unit direction is cut to maxSpeed, so a butterfly starts at its top speed whenever that
    // is below 1.
    b->velocity = Vec3ClampLength(b->spawnDirection, b->maxSpeed);

    // Needs the position drawn above and a grid that already has an entry for this index.
    GridPlace(&swarm->grid, index, GridCellOf(b->position));
    b->active = 1;

    b->wingPhase = RandomFloat(0.0f, 360.0f);
    b->wingRate = RandomFloat(3e-5f, 5e-5f);
    b->heading = Vec3Normalize(Vec3Set(b->spawnDirection.x, 0.0f, b->spawnDirection.z));
}

int32_t CreateButterflies(Swarm* swarm, int32_t count)
{
    if (count < 0) {
        count = 0;
    }
    swarm->count = 0;
    swarm->butterflies = nullptr;
    if (count > 0) {
        swarm->butterflies = static_cast<Butterfly*>(
            AllocateSwarmStorage(static_cast<size_t>(count), sizeof(Butterfly)));
        if (swarm->butterflies == nullptr) {
            return 1;
        }
    }
    swarm->count = count;
    for (int32_t i = 0; i < count; ++i) {
        // This is the first of the butterfly's 12 draws. It is positive, so every butterfly starts
        // by fading in: from 0 to 1 takes 10 s at 1e-7 per microsecond and 2.5 s at 4e-7.
        float fadeSpeed = RandomFloat(1e-7f, 4e-7f);
        InitButterfly(swarm, i, fadeSpeed);
    }
    return 0;
}

int32_t CreateSwarm(Swarm* swarm, int32_t count, float speedScale, float butterflySize,
                    int32_t width, int32_t height, int8_t choice, bool glow)
{
    swarm->count = 0;
    swarm->butterflies = nullptr;
    swarm->speedScale = speedScale;
    swarm->glow = glow;
    swarm->viewWidth = width;
    swarm->viewHeight = height;
    swarm->butterflySize = butterflySize;

    // The flight box, in double from the stored size (1.1 and -0.1 are doubles).
    double s = butterflySize;
    // The box reaches past the unit cube by a margin that grows with the size: for 0.1, y runs
    // from -0.3 to 1.4 and x from -0.3 to 1.3.
    swarm->maxY = static_cast<float>(s * 3.0 + 1.1);
    swarm->minY = static_cast<float>(-0.1 - (s + s));
    swarm->minX = static_cast<float>(-0.1 - (s + s));
    swarm->maxX = static_cast<float>((s + s) + 1.1);
    swarm->maxZ = 1.0f;
    swarm->minZ = 0.47f;

    ChooseSwarmColors(swarm, choice, glow);

    // The 1000 cells match the numbers 0 to 999 that GridCellOf gives.
    if (CreateNeighbourGrid(&swarm->grid, 1000, count) != 0) {
        ReportDiagnostic(3, "CBError %d\n", 1);
        return 1;
    }
    int32_t code = CreateButterflies(swarm, count);
    if (code != 0) {
        ReportDiagnostic(3, "CBError %d\n", code);
    }
    return code;
}
