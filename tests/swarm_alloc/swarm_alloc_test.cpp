// UpdateSwarm allocates nothing: every operator new of the program and every malloc-
// family call made from the core is counted around thousands of frames that include
// respawns, the longest step and colour switches.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "color/color_scheme.h"
#include "swarm/flight.h"
#include "swarm/random.h"
#include "swarm/setup.h"
#include "swarm/swarm_storage.h"

namespace {
std::atomic<long> gAllocations{0};
}

// The linker sends the core's (and this file's) malloc-family calls here.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
int __real_posix_memalign(void** pointer, size_t alignment, size_t size);

void* __wrap_malloc(size_t size)
{
    ++gAllocations;
    return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size)
{
    ++gAllocations;
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* pointer, size_t size)
{
    ++gAllocations;
    return __real_realloc(pointer, size);
}
void* __wrap_aligned_alloc(size_t alignment, size_t size)
{
    ++gAllocations;
    return __real_aligned_alloc(alignment, size);
}
int __wrap_posix_memalign(void** pointer, size_t alignment, size_t size)
{
    ++gAllocations;
    return __real_posix_memalign(pointer, alignment, size);
}
}

// Every operator new of the program, the standard library's included.
void* operator new(size_t size)
{
    ++gAllocations;
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* pointer) noexcept { std::free(pointer); }
void operator delete[](void* pointer) noexcept { std::free(pointer); }
void operator delete(void* pointer, size_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { std::free(pointer); }

namespace {

TEST(SwarmAllocation, CountingSeesTheSetUp)
{
    long before = gAllocations.load();
    Swarm swarm{};
    SeedRandom(3);
    ASSERT_EQ(CreateSwarm(&swarm, 150, 1e-7f, 0.12f, 800, 600, Cycle, true), 0);
    EXPECT_EQ(gAllocations.load() - before, 3);  // grid heads, grid entries, butterflies
    DestroySwarm(&swarm);
}

TEST(SwarmAllocation, UpdateSwarmAllocatesNothing)
{
    Swarm swarm{};
    SeedRandom(7);
    ASSERT_EQ(CreateSwarm(&swarm, 150, 1e-7f, 0.12f, 800, 600, Cycle, true), 0);
    uint8_t schemesSeen = 0;
    long before = gAllocations.load();
    for (int frame = 0; frame < 20000; ++frame) {
        uint32_t stepMs = frame % 2000 == 0 ? 60000 : (frame % 7 == 0 ? 1 : 10);
        UpdateSwarm(&swarm, stepMs * 1000u);
        schemesSeen = static_cast<uint8_t>(schemesSeen | (1u << swarm.currentScheme));
    }
    long during = gAllocations.load() - before;
    EXPECT_EQ(during, 0);
    EXPECT_NE(schemesSeen & (schemesSeen - 1), 0) << "the colour cycle switched";
    DestroySwarm(&swarm);
}

}  // namespace
