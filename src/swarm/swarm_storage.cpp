// The set-up's allocator (calloc unless a test replaces it) and the end of a swarm.
#include "swarm/swarm_storage.h"

#include <cstdlib>

namespace {
SwarmAllocator gAllocator = std::calloc;
}

void SetSwarmAllocator(SwarmAllocator allocator)
{
    gAllocator = allocator != nullptr ? allocator : std::calloc;
}

void* AllocateSwarmStorage(size_t count, size_t size) { return gAllocator(count, size); }

void DestroySwarm(Swarm* swarm)
{
    std::free(swarm->butterflies);
    std::free(swarm->grid.cellHeads);
    std::free(swarm->grid.entries);
    *swarm = Swarm{};
}
