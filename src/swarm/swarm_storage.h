// Where the swarm's arrays come from and how they are given back: by the Linux hosts when
// a saver is rebuilt or destroyed (a new size, an output or monitor gone), by tools and
// tests; the Windows host leaves its one swarm to the end of the process. Tests swap the
// allocator to exercise the set-up's failure paths.
#pragma once

#include <cstddef>

#include "swarm/swarm.h"

// calloc-like: count elements of size bytes, zeroed, or null on failure; the memory
// must be what free() accepts.
using SwarmAllocator = void* (*)(size_t count, size_t size);

// Replaces the allocator used by the set-up; null restores calloc.
void SetSwarmAllocator(SwarmAllocator allocator);
// Allocates through the current allocator.
void* AllocateSwarmStorage(size_t count, size_t size);
// Frees the butterfly array and both grid arrays and zeroes the record.
void DestroySwarm(Swarm* swarm);
