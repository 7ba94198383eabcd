// The neighbour grid: cell numbers of positions and the per-cell singly linked lists.
// Every list walk is bounded by entryCount so that a damaged list cannot loop forever.
#include "swarm/swarm.h"

namespace {

// Slab 0..9 of one coordinate; below 0 (or NaN) is slab 0, above 1 is slab 9.
int32_t SlabOf(float coordinate)
{
    if (!(coordinate >= 0.0f)) {
        return 0;
    }
    if (coordinate > 1.0f) {
        return 9;
    }
    // The product is taken in double from the stored float, so the float nearest 0.7
    // (just below it) stays in slab 6.
    int32_t slab = static_cast<int32_t>(static_cast<double>(coordinate) * 10.0);
    return slab == 10 ? 9 : slab;
}

// Takes entry off the list of the cell it records; an entry not found stays as it is.
void UnlinkEntry(NeighbourGrid* grid, GridEntry* entry)
{
    int32_t cell = entry->cell;
    if (cell >= grid->cellCount || grid->cellHeads[cell] == nullptr) {
        return;
    }
    GridEntry* current = grid->cellHeads[cell];
    if (current == entry) {
        grid->cellHeads[cell] = entry->next;
        return;
    }
    for (int32_t steps = 0; current->next != nullptr && steps < grid->entryCount; ++steps) {
        if (current->next == entry) {
            current->next = entry->next;
            entry->next = nullptr;
            entry->cell = -1;
            return;
        }
        current = current->next;
    }
}

}  // namespace

int32_t GridCellOf(Vec3 position)
{
    return 100 * SlabOf(position.x) + 10 * SlabOf(position.y) + SlabOf(position.z);
}

void GridPlace(NeighbourGrid* grid, int32_t index, int32_t cell)
{
    if (index < 0 || index >= grid->entryCount || cell < 0 || cell >= grid->cellCount) {
        return;
    }
    GridEntry* entry = &grid->entries[index];
    if (entry->cell >= 0) {
        UnlinkEntry(grid, entry);
    }
    entry->cell = cell;
    // Always appended at the tail, even when the cell is unchanged: list order is the
    // order of the last placements.
    GridEntry* last = grid->cellHeads[cell];
    if (last == nullptr) {
        grid->cellHeads[cell] = entry;
    } else {
        for (int32_t steps = 0; last->next != nullptr && steps < grid->entryCount; ++steps) {
            last = last->next;
        }
        last->next = entry;
    }
    entry->next = nullptr;
}
