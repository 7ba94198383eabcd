// The saver keeps freed heap memory: a block above the allocator's default mapping size
// comes from the heap, and freeing it leaves the heap's top in the process. A program
// of its own, since the settings hold for the whole process.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "program/heap_retention.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLIMMERWING_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMMERWING_OWN_ALLOCATOR 1
#endif
#endif

TEST(HeapRetention, FreedFrameMemoryStaysInTheProcess)
{
#ifdef GLIMMERWING_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator ignores mallopt";
#endif
    ASSERT_EQ(KeepFreedHeapMemory(), 1);
    // Several sizes between the default thresholds (128 KiB) and the new ones: none
    // mapped on its own, and the heap keeps what they took once they are freed.
    for (size_t size : {size_t{256} << 10, size_t{4} << 20, size_t{16} << 20}) {
        SCOPED_TRACE(size);
        const struct mallinfo2 before = mallinfo2();
        void* block = std::malloc(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, size);
        const struct mallinfo2 held = mallinfo2();
        EXPECT_EQ(held.hblkhd, before.hblkhd) << "mapped on its own";
        EXPECT_GE(held.arena, size) << "not in the heap";
        std::free(block);
        const struct mallinfo2 after = mallinfo2();
        EXPECT_EQ(after.arena, held.arena) << "given back to the system";
    }
}
