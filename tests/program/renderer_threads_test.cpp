// The saver's llvmpipe thread count: two without glow when the user set none, the
// renderer's own choice with glow, and a user's setting always kept.
#include <gtest/gtest.h>

#include "program/renderer_threads.h"

namespace {

TEST(RendererThreads, TwoWithoutGlowUnlessTheUserChose)
{
    struct Case {
        bool glow;
        int32_t cores;
        const char* userSetting;
        int32_t expected;
    };
    const Case cases[] = {
        {false, 15, nullptr, 2}, {false, 2, nullptr, 2},
        {false, 1, nullptr, 1},  // never more threads than processors
        {false, 0, nullptr, 1},  // an unknown count counts as one
        {true, 15, nullptr, 0},  // with glow every thread adds frames
        {false, 15, "8", 0},     {false, 15, "", 0},
        {true, 15, "1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RendererThreadsFor(c.glow, c.cores, c.userSetting), c.expected)
            << "glow " << c.glow << ", " << c.cores << " cores, setting "
            << (c.userSetting != nullptr ? c.userSetting : "(unset)");
    }
}

}  // namespace
