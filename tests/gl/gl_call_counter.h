// Counts of the GL calls that mark the steps of a frame, taken by wrappers that stand
// in front of Mesa's own functions in the GL test program.
#pragma once

#include <cstdint>

struct GlCallCounts {
    int32_t butterflyRenders;       // gluPerspective: DrawButterflies sets it up once per call
    int32_t copiesIntoA;            // glCopyTex(Sub)Image2D with glowTargetA bound
    int32_t copiesIntoB;            // ... with glowTargetB bound
    int32_t uploadsIntoA;           // glTexSubImage2D with glowTargetA bound
    int32_t uploadsIntoB;           // ... with glowTargetB bound
    int32_t renderViewports[4][4];  // the viewport of each of the first four renders
    int32_t colourSets;             // glColor4f and glColor4fv: the current colour set
    int32_t listCalls;              // glCallList: each leaves its last texture coordinate
};

// Starts counting afresh; copies are attributed by the two names given.
void ResetGlCallCounts(uint32_t glowTargetA, uint32_t glowTargetB);
GlCallCounts TakeGlCallCounts();
