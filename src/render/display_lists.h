// The wing geometry: two unit squares either side of the hinge, as vertex tables and as
// the two wing display lists compiled from them.
#pragma once

#include <cstdint>

struct DisplayListSet {
    uint32_t baseList;   // nonzero when the lists exist; never called
    uint32_t leftWing;   // baseList + 1
    uint32_t rightWing;  // baseList + 2
};

// One vertex of a wing: texture coordinate, then position, as the vertex arrays read it.
struct WingVertex {
    float s, t;
    float x, y, z;
};

const int32_t kWingVertices = 4;  // a triangle strip
extern const WingVertex kLeftWing[kWingVertices];
extern const WingVertex kRightWing[kWingVertices];

void CreateDisplayLists(DisplayListSet* lists);
// Deletes the three lists in the current context (theirs) and zeroes the names; a set
// without lists is left alone.
void DestroyDisplayLists(DisplayListSet* lists);
