// Where the swarm's arrays come from and how tools and tests give them back. The saver
// never releases its swarm (it lives until the process ends); tools and tests do, and
// tests swap the allocator to exercise the failure paths of the set-up.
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
void ReleaseSwarm(Swarm* swarm);
