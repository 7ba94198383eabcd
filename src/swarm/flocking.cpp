// The three flocking rules over the neighbour grid. Each walks the box of cells around
// the cell the butterfly was last placed in, x slab outermost, then y, then z (the same
// order as ascending cell number), and each cell's list in list order; the sums are
// formed in that visit order, which is part of their rounding.
#include "swarm/flocking.h"

namespace {

constexpr float kCohesionRadiusSquared = 0.0625f;  // 0.25 squared, compared in float
constexpr double kSeparationRadiusSquared = 0.01;  // 0.1 squared, compared in double

// Vec3LengthSquared(Vec3Sub(a, b)) written out, with the same float operations in the
// same order (the project never fuses them), so the hot loop makes no calls.
inline float DistanceSquared(Vec3 a, Vec3 b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

int32_t Clamp09(int32_t slab) { return slab < 0 ? 0 : (slab > 9 ? 9 : slab); }

// Calls visit(neighbour, squaredDistance) for every other butterfly listed in the cells
// within radius cells of butterfly index's recorded cell.
template <typename Visit>
void ScanNeighbours(const Swarm* swarm, int32_t index, int32_t radius, Visit visit)
{
    const NeighbourGrid& grid = swarm->grid;
    if (index < 0 || index >= swarm->count || index >= grid.entryCount || grid.cellCount < 1000) {
        return;  // no such butterfly, or not a 10 x 10 x 10 grid: nothing to search
    }
    int32_t cell = grid.entries[index].cell;
    int32_t ix = cell / 100;
    int32_t iy = (cell / 10) % 10;
    int32_t iz = cell % 10;
    int32_t x0 = Clamp09(ix - radius), x1 = Clamp09(ix + radius);
    int32_t y0 = Clamp09(iy - radius), y1 = Clamp09(iy + radius);
    int32_t z0 = Clamp09(iz - radius), z1 = Clamp09(iz + radius);
    const Vec3 position = swarm->butterflies[index].position;
    const Butterfly* const butterflies = swarm->butterflies;
    const int32_t count = swarm->count;
    const int32_t maxSteps = grid.entryCount;
    for (int32_t kx = x0; kx <= x1; ++kx) {
        for (int32_t ky = y0; ky <= y1; ++ky) {
            GridEntry* const* row = grid.cellHeads + 100 * kx + 10 * ky;
            for (int32_t kz = z0; kz <= z1; ++kz) {
                int32_t steps = 0;
                for (const GridEntry* e = row[kz]; e != nullptr && steps < maxSteps;
                     e = e->next, ++steps) {
                    int32_t j = e->index;
                    if (j == index || j < 0 || j >= count) {
                        continue;
                    }
                    visit(butterflies[j], DistanceSquared(position, butterflies[j].position));
                }
            }
        }
    }
}

Vec3 MeanOf(Vec3 sum, int32_t count)
{
    if (count <= 0) {
        return sum;
    }
    float n = static_cast<float>(count);
    return Vec3Set(sum.x / n, sum.y / n, sum.z / n);
}

}  // namespace

// Cohesion and alignment accept the same neighbours; each is one half of the shared
// scan, whose sums are formed in the same order as a scan of its own.
Vec3 ComputeCohesion(const Swarm* swarm, int32_t index, int32_t* neighbourCount)
{
    Vec3 cohesion;
    Vec3 alignment;
    ComputeCohesionAndAlignment(swarm, index, &cohesion, &alignment, neighbourCount);
    return cohesion;
}

Vec3 ComputeAlignment(const Swarm* swarm, int32_t index, int32_t* neighbourCount)
{
    Vec3 cohesion;
    Vec3 alignment;
    ComputeCohesionAndAlignment(swarm, index, &cohesion, &alignment, neighbourCount);
    return alignment;
}

void ComputeCohesionAndAlignment(const Swarm* swarm, int32_t index, Vec3* cohesion, Vec3* alignment,
                                 int32_t* neighbourCount)
{
    Vec3 positions = Vec3Zero();
    Vec3 directions = Vec3Zero();
    int32_t count = 0;
    ScanNeighbours(swarm, index, 3, [&](const Butterfly& neighbour, float d2) {
        if (d2 < kCohesionRadiusSquared) {
            positions = Vec3Add(positions, neighbour.position);
            directions = Vec3Add(directions, neighbour.spawnDirection);
            ++count;
        }
    });
    *neighbourCount = count;
    *cohesion = MeanOf(positions, count);
    *alignment = MeanOf(directions, count);
}

Vec3 ComputeSeparation(const Swarm* swarm, int32_t index, int32_t* neighbourCount)
{
    Vec3 sum = Vec3Zero();
    int32_t count = 0;
    Vec3 position = Vec3Zero();
    if (index >= 0 && index < swarm->count) {
        position = swarm->butterflies[index].position;
    }
    ScanNeighbours(swarm, index, 1, [&](const Butterfly& neighbour, float d2) {
        if (static_cast<double>(d2) < kSeparationRadiusSquared) {
            sum = Vec3Add(sum, Vec3Sub(neighbour.position, position));
            ++count;
        }
    });
    *neighbourCount = count;
    return Vec3Negate(Vec3Normalize(sum));
}
